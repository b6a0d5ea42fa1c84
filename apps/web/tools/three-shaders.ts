// three.js keeps the shader text of every material in one object, so no
// bundler can leave out the shaders of materials the page never makes. This
// plugin does: the programs of the materials no page source names, and the
// chunks that only they include, become a GLSL #error naming this file, so a
// page that starts using one of them fails loudly rather than drawing wrongly.
// So do the chunks the renderer adds only for a feature the page never turns
// on, and a chunk that is one block compiled only for such a feature keeps
// its guard around the #error: the programs compile to the same code, and a
// page that turns the feature on fails as loudly.
// Which chunks is worked out on three's build (three.module.js, where the
// renderer naming them is one file); the page bundles three's sources
// (tools/three-lean.ts), whose ShaderChunk.js this leaves them out of.
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

// The names that draw with each of three.js's shader programs (the ones the
// page may do without; the renderer's own stay).
const PROGRAMS: Record<string, string[]> = {
  meshphong: ['MeshPhongMaterial'],
  meshphysical: ['MeshStandardMaterial', 'MeshPhysicalMaterial'],
  meshtoon: ['MeshToonMaterial'],
  meshmatcap: ['MeshMatcapMaterial'],
  meshnormal: ['MeshNormalMaterial'],
  points: ['PointsMaterial', 'Points'],
  linedashed: ['LineDashedMaterial'],
  sprite: ['SpriteMaterial', 'Sprite'],
  shadow: ['ShadowMaterial'],
  // Point lights' shadows.
  distanceRGBA: ['PointLight', 'MeshDistanceMaterial'],
  // Cube and cube-UV backgrounds.
  backgroundCube: ['CubeTexture', 'CubeTextureLoader', 'CubeCamera', 'WebGLCubeRenderTarget', 'PMREMGenerator', 'backgroundBlurriness'],
  // Nothing in the renderer draws with these two.
  cube: [],
  equirect: [],
};

// Chunks the renderer adds only for a feature, and the names that turn it on.
const RENDERER_CHUNKS: Record<string, string[]> = {
  tonemapping_pars_fragment: ['toneMapping'],
};

// Shader defines the renderer sets only for a feature of the page's
// renderer, objects or materials, and the names that turn it on.
const FEATURES: Record<string, string[]> = {
  USE_SKINNING: ['SkinnedMesh'],
  USE_MORPHTARGETS: ['morphAttributes'],
  USE_MORPHNORMALS: ['morphAttributes'],
  USE_MORPHCOLORS: ['morphAttributes'],
  USE_INSTANCING_MORPH: ['setMorphAt', 'morphTexture'],
  USE_BATCHING: ['BatchedMesh'],
  USE_ALPHAHASH: ['alphaHash'],
  USE_ALPHATEST: ['alphaTest', 'alphaToCoverage'],
  USE_ENVMAP: ['envMap', 'environment'],
  USE_BUMPMAP: ['bumpMap'],
  USE_NORMALMAP: ['normalMap'],
  USE_NORMALMAP_OBJECTSPACE: ['normalMap'],
  USE_AOMAP: ['aoMap'],
  USE_LIGHTMAP: ['lightMap'],
  USE_DISPLACEMENTMAP: ['displacementMap'],
  USE_EMISSIVEMAP: ['emissiveMap'],
  USE_SPECULARMAP: ['specularMap'],
  USE_ALPHAMAP: ['alphaMap'],
  USE_LOGARITHMIC_DEPTH_BUFFER: ['logarithmicDepthBuffer'],
  DITHERING: ['dithering'],
  NUM_CLIPPING_PLANES: ['clippingPlanes'],
  NUM_SPOT_LIGHT_COORDS: ['SpotLight'],
};

export interface Unused {
  programs: string[];
  chunks: string[];
  features: string[];
}

const unusedOf = (table: Record<string, string[]>, names: Set<string>) =>
  Object.entries(table)
    .filter(([, users]) => !users.some((u) => names.has(u)))
    .map(([key]) => key);

// What none of `names` draws with or turns on; nothing when the page reaches
// for three's shader library itself.
export function unusedShaders(names: Set<string>): Unused {
  if (names.has('ShaderLib') || names.has('ShaderChunk')) return { programs: [], chunks: [], features: [] };
  return { programs: unusedOf(PROGRAMS, names), chunks: unusedOf(RENDERER_CHUNKS, names), features: unusedOf(FEATURES, names) };
}

// The feature a chunk is compiled for when all of it is one block that
// starts `#ifdef X`, `#if defined( X )` or `#if X > 0`, with no #else.
export function guardOf(text: string): string | null {
  const lines = text.split('\n');
  const guard = lines[0].match(/^#ifdef (\w+)$|^#if defined\( (\w+) \)$|^#if (\w+) > 0$/);
  if (!guard) return null;
  let depth = 0;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim();
    if (/^#if/.test(line)) depth++;
    else if (/^#endif/.test(line)) depth--;
    else if (/^#el/.test(line) && depth === 1) return null;
    if (depth === 0 && i < lines.length - 1) return null;
  }
  return depth === 0 ? (guard[1] ?? guard[2] ?? guard[3]) : null;
}

const stub = (name: string) => `#error ${name} is left out of this build (apps/web/tools/three-shaders.ts)`;

// three.module.js with the shaders of the unused programs (and the chunks
// nothing else includes) and the unused renderer chunks left out, the chunks
// of unused features guarded #errors; the names of what was left out and of
// what was guarded, and the new text of every changed chunk.
export function leaveOutShaders(
  code: string,
  programs: string[],
  more: { chunks?: string[]; features?: string[] } = {},
): { code: string; left: string[]; guarded: string[]; texts: Map<string, string> } {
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
  const dropped = new Set([...programs.flatMap((p) => [`${p}_vert`, `${p}_frag`]), ...(more.chunks ?? [])]);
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
  const off = new Set(more.features ?? []);
  const guarded = [...keep].filter((name) => off.has(guardOf(texts.get(name)!) ?? ''));
  const changed = new Map<string, string>();
  for (const name of left) changed.set(name, stub(name));
  for (const name of guarded) changed.set(name, `${texts.get(name)!.split('\n')[0]}\n${stub(name)}\n#endif`);
  for (const [name, text] of changed)
    code = code.replace(definitions.get(name)!, () => `var ${variables.get(name)} = ${JSON.stringify(text)};`);
  return { code, left, guarded, texts: changed };
}

// three/src's ShaderChunk.js with the chunks in `texts` given those texts;
// the modules holding their old text are then imported by nothing.
export function leaveOutChunkEntries(code: string, texts: Map<string, string>): string {
  const start = code.indexOf('export const ShaderChunk = {');
  const end = code.indexOf('\n};', start);
  if (start < 0 || end < 0) throw new Error('three-shaders: no ShaderChunk object in ShaderChunk.js (has three.js changed?)');
  const missing = new Set(texts.keys());
  const object = code.slice(start, end).replace(/^(\s*)(\w+): [\w$.]+(,?)$/gm, (line, indent: string, name: string, comma: string) => {
    if (!missing.delete(name)) return line;
    return `${indent}${name}: ${JSON.stringify(texts.get(name))}${comma}`;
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
      const unused = unusedShaders(namesIn(sources));
      const { texts } = leaveOutShaders(readFileSync(build, 'utf8'), unused.programs, unused);
      return { code: leaveOutChunkEntries(code, texts), map: null };
    },
  };
}
