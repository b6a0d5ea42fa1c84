// three.js keeps the shader text of every material in one object, so no
// bundler can leave out the shaders of materials the page never makes. This
// plugin does: the programs of the materials no page source names, and the
// chunks that only they include, become a GLSL #error naming this file, so a
// page that starts using one of them fails loudly rather than drawing wrongly.
// Which chunks is worked out on three's build (three.module.js, where the
// renderer naming them is one file); the page bundles three's sources
// (tools/three-lean.ts), whose ShaderChunk.js this leaves them out of.
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

// The material classes that draw with each of three.js's shader programs
// (the ones the page may do without; the renderer's own stay).
const PROGRAMS: Record<string, string[]> = {
  meshphong: ['MeshPhongMaterial'],
  meshphysical: ['MeshStandardMaterial', 'MeshPhysicalMaterial'],
  meshtoon: ['MeshToonMaterial'],
  meshmatcap: ['MeshMatcapMaterial'],
  meshnormal: ['MeshNormalMaterial'],
  points: ['PointsMaterial', 'Points'],
  linedashed: ['LineDashedMaterial'],
  sprite: ['SpriteMaterial', 'Sprite'],
};

// The programs none of `names` draws with; nothing when the page reaches for
// three's shader library itself.
export function unusedPrograms(names: Set<string>): string[] {
  if (names.has('ShaderLib') || names.has('ShaderChunk')) return [];
  return Object.entries(PROGRAMS)
    .filter(([, users]) => !users.some((u) => names.has(u)))
    .map(([program]) => program);
}

// three.module.js with the shaders of `programs` (and the chunks nothing else
// includes) left out, and the names of what was left out.
export function leaveOutShaders(code: string, programs: string[]): { code: string; left: string[] } {
  const start = code.indexOf('const ShaderChunk = {');
  const end = code.indexOf('\n};', start);
  if (start < 0 || end < 0) throw new Error('three-shaders: no ShaderChunk object in three.module.js (has three.js changed?)');
  const variables = new Map<string, string>(); // chunk name -> the variable holding its text
  for (const [, name, variable] of code.slice(start, end).matchAll(/^\s*(\w+): ([\w$]+),?$/gm)) variables.set(name, variable);
  const texts = new Map<string, string>();
  const definitions = new Map<string, RegExp>();
  for (const [name, variable] of variables) {
    const definition = new RegExp(`^(?:const|var) ${variable.replace(/\$/g, '\\$')} = (".*");$`, 'm');
    const found = code.match(definition);
    if (!found) throw new Error(`three-shaders: no text for the shader chunk ${name}`);
    texts.set(name, JSON.parse(found[1]));
    definitions.set(name, definition);
  }
  const dropped = new Set(programs.flatMap((p) => [`${p}_vert`, `${p}_frag`]));
  // Everything the code names, but the dropped programs, and all that it includes.
  const keep = new Set<string>();
  const visit = (name: string) => {
    if (keep.has(name) || !texts.has(name)) return;
    keep.add(name);
    for (const [, included] of texts.get(name)!.matchAll(/#include +<(\w+)>/g)) visit(included);
  };
  for (const [, byDot, byKey] of code.slice(end).matchAll(/ShaderChunk(?:\.(\w+)|\[ *'(\w+)' *\])/g)) {
    const name = byDot ?? byKey;
    if (!dropped.has(name)) visit(name);
  }
  const left = [...texts.keys()].filter((name) => !keep.has(name));
  for (const name of left) {
    const stub = JSON.stringify(`#error ${name} is left out of this build (apps/web/tools/three-shaders.ts)`);
    code = code.replace(definitions.get(name)!, () => `var ${variables.get(name)} = ${stub};`);
  }
  return { code, left };
}

// three/src's ShaderChunk.js with the chunks in `left` as the #error
// leaveOutShaders writes; the modules holding their text are then imported
// by nothing.
export function leaveOutChunkEntries(code: string, left: string[]): string {
  const start = code.indexOf('export const ShaderChunk = {');
  const end = code.indexOf('\n};', start);
  if (start < 0 || end < 0) throw new Error('three-shaders: no ShaderChunk object in ShaderChunk.js (has three.js changed?)');
  const missing = new Set(left);
  const object = code.slice(start, end).replace(/^(\s*)(\w+): [\w$.]+(,?)$/gm, (line, indent: string, name: string, comma: string) => {
    if (!missing.delete(name)) return line;
    return `${indent}${name}: ${JSON.stringify(`#error ${name} is left out of this build (apps/web/tools/three-shaders.ts)`)}${comma}`;
  });
  if (missing.size > 0) throw new Error(`three-shaders: no chunk ${[...missing].join(', ')} in ShaderChunk.js`);
  return code.slice(0, start) + object + code.slice(end);
}

// Every name the page's sources mention.
export function namesIn(dir: string): Set<string> {
  const names = new Set<string>();
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile() || !/\.(ts|js|mjs)$/.test(entry.name)) continue;
    for (const [word] of readFileSync(join(entry.parentPath, entry.name), 'utf8').matchAll(/\w+/g)) names.add(word);
  }
  return names;
}

export function threeShaders(sources: string): Plugin {
  return {
    name: 'pullback-three-shaders',
    apply: 'build',
    enforce: 'pre',
    transform(code, id) {
      if (!id.replace(/\\/g, '/').endsWith('/three/src/renderers/shaders/ShaderChunk.js')) return null;
      const build = join(dirname(createRequire(import.meta.url).resolve('three')), 'three.module.js');
      const { left } = leaveOutShaders(readFileSync(build, 'utf8'), unusedPrograms(namesIn(sources)));
      return { code: leaveOutChunkEntries(code, left), map: null };
    },
  };
}
