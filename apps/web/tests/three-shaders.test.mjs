// The build leaves out three.js's shaders for materials the page never makes,
// and only those: what the page's materials and the renderer itself include
// stays as three.js wrote it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { ShaderChunk } from 'three';

import { leaveOutChunkEntries, leaveOutShaders, namesIn, unusedPrograms } from '../tools/three-shaders.ts';

const here = dirname(fileURLToPath(import.meta.url));

// three.module.js in small: chunks, the object naming them, code naming some.
const MINI = `
var common = "float x;";
var shared_pars = "#include <common>";
const only_phong = "vec3 phong;";
const vertex$1 = "#include <shared_pars>\\n#include   <only_phong>";
const fragment$1 = "#include <common>";
const vertex$2 = "#include <shared_pars>";
const fragment$2 = "void main() {}";
var named = "float y;";
const ShaderChunk = {
	common: common,
	shared_pars: shared_pars,
	only_phong: only_phong,
	meshphong_vert: vertex$1,
	meshphong_frag: fragment$1,
	meshlambert_vert: vertex$2,
	meshlambert_frag: fragment$2,
	named_pars: named
};
const ShaderLib = {
	phong: { vertexShader: ShaderChunk.meshphong_vert, fragmentShader: ShaderChunk.meshphong_frag },
	lambert: { vertexShader: ShaderChunk.meshlambert_vert, fragmentShader: ShaderChunk.meshlambert_frag }
};
function prefix() { return ShaderChunk[ 'named_pars' ]; }
`;
const chunksOf = (code) => new Function(`${code}; return ShaderChunk;`)();

test('a program no material uses, and what only it includes, become an #error; the rest stays', () => {
  const { code, left } = leaveOutShaders(MINI, ['meshphong']);
  assert.deepEqual(left.sort(), ['meshphong_frag', 'meshphong_vert', 'only_phong']);
  const before = chunksOf(MINI);
  const after = chunksOf(code);
  for (const name of Object.keys(before)) {
    if (left.includes(name)) assert.match(after[name], /^#error only_phong|^#error meshphong/, name);
    else assert.equal(after[name], before[name], name);
  }
  assert.match(after.meshphong_vert, /left out of this build \(apps\/web\/tools\/three-shaders\.ts\)/);
  assert.deepEqual(leaveOutShaders(MINI, []).left, [], 'nothing left out when every program is used');
  assert.throws(() => leaveOutShaders('const x = 1;', ['meshphong']), /no ShaderChunk object/);
});

test("in three's sources, the left-out chunks' entries become the #error and nothing else changes", () => {
  const source = [
    "import common from './ShaderChunk/common.glsl.js';",
    "import * as meshphong from './ShaderLib/meshphong.glsl.js';",
    'export const ShaderChunk = {',
    '\tcommon: common,',
    '\tonly_phong: only_phong,',
    '\tmeshphong_vert: meshphong.vertex,',
    '\tmeshphong_frag: meshphong.fragment',
    '};',
  ].join('\n');
  const out = leaveOutChunkEntries(source, ['only_phong', 'meshphong_vert', 'meshphong_frag']);
  const error = (name) => JSON.stringify(`#error ${name} is left out of this build (apps/web/tools/three-shaders.ts)`);
  assert.equal(
    out,
    source
      .replace('only_phong: only_phong,', `only_phong: ${error('only_phong')},`)
      .replace('meshphong_vert: meshphong.vertex,', `meshphong_vert: ${error('meshphong_vert')},`)
      .replace('meshphong_frag: meshphong.fragment', `meshphong_frag: ${error('meshphong_frag')}`),
  );
  assert.throws(() => leaveOutChunkEntries(source, ['no_such_chunk']), /no chunk no_such_chunk/);
  assert.throws(() => leaveOutChunkEntries('const x = 1;', []), /no ShaderChunk object/);
});

test('a material the page names keeps its shaders; naming the shader library keeps them all', () => {
  const all = unusedPrograms(new Set());
  assert.ok(all.includes('meshphysical') && all.includes('meshphong'));
  assert.ok(!unusedPrograms(new Set(['MeshStandardMaterial'])).includes('meshphysical'));
  assert.ok(!unusedPrograms(new Set(['Sprite'])).includes('sprite'));
  assert.deepEqual(unusedPrograms(new Set(['ShaderLib'])), []);
});

test("on the real three.js, everything the page's materials and the renderer include stays", () => {
  const require = createRequire(import.meta.url);
  const file = join(dirname(require.resolve('three')), 'three.module.js');
  const page = namesIn(join(here, '..', 'src'));
  assert.ok(page.has('MeshLambertMaterial') && page.has('WebGLRenderer'), 'the page is read');
  const { left } = leaveOutShaders(readFileSync(file, 'utf8'), unusedPrograms(page));
  assert.ok(left.length > 20, `${left.length} chunks left out`);
  const needed = new Set();
  const visit = (name) => {
    if (needed.has(name)) return;
    needed.add(name);
    for (const [, included] of ShaderChunk[name].matchAll(/#include +<(\w+)>/g)) visit(included);
  };
  const kept = ['meshbasic', 'meshlambert', 'depth', 'distanceRGBA', 'shadow', 'background', 'backgroundCube', 'cube', 'equirect'];
  for (const program of kept) ['vert', 'frag'].forEach((end) => visit(`${program}_${end}`));
  ['colorspace_pars_fragment', 'tonemapping_pars_fragment'].forEach(visit);
  assert.deepEqual(left.filter((name) => needed.has(name)), []);
});
