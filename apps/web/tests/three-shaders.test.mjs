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

import { guardOf, leaveOutChunkEntries, leaveOutShaders, namesIn, unusedShaders } from '../tools/three-shaders.ts';

const here = dirname(fileURLToPath(import.meta.url));

// three.module.js in small: chunks, the object naming them, code naming some.
const MINI = `
var common = "float x;";
var shared_pars = "#include <common>";
const only_phong = "vec3 phong;";
const vertex$1 = "#include <shared_pars>\\n#include   <only_phong>";
const fragment$1 = "#include <common>";
const vertex$2 = "#include <shared_pars>\\n#include <skin_vertex>";
var skin_vertex = "#ifdef USE_SKINNING\\n\\tskin();\\n#endif";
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
	skin_vertex: skin_vertex,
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
  const { code, left, guarded } = leaveOutShaders(MINI, ['meshphong']);
  assert.deepEqual(left.sort(), ['meshphong_frag', 'meshphong_vert', 'only_phong']);
  assert.deepEqual(guarded, []);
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

test("a chunk the renderer adds for an unused feature is left out; one compiled only for it keeps its guard", () => {
  const { code, left, guarded, texts } = leaveOutShaders(MINI, [], { chunks: ['named_pars'], features: ['USE_SKINNING'] });
  assert.deepEqual(left, ['named_pars']);
  assert.deepEqual(guarded, ['skin_vertex']);
  const after = chunksOf(code);
  assert.equal(after.skin_vertex, '#ifdef USE_SKINNING\n#error skin_vertex is left out of this build (apps/web/tools/three-shaders.ts)\n#endif');
  assert.equal(texts.get('skin_vertex'), after.skin_vertex);
  assert.equal(after.meshlambert_vert, chunksOf(MINI).meshlambert_vert);
  assert.deepEqual(leaveOutShaders(MINI, [], { features: ['USE_FOG'] }).guarded, [], 'a feature nothing is guarded by');
});

test('a guard is the one block a whole chunk is, with no #else', () => {
  const cases = [
    ['#ifdef USE_X\na();\n#endif', 'USE_X'],
    ['#if defined( USE_X )\na();\n#endif', 'USE_X'],
    ['#if NUM_X > 0\n#ifdef Y\na();\n#endif\n#endif', 'NUM_X'],
    ['#ifdef USE_X\na();\n#else\nb();\n#endif', null],
    ['#ifdef USE_X\na();\n#endif\n#ifdef USE_Y\nb();\n#endif', null],
    ['#ifdef USE_X\na();\n#endif\nb();', null],
    ['#if defined( USE_X ) || defined( USE_Y )\na();\n#endif', null],
    ['#ifndef USE_X\na();\n#endif', null],
    ['a();', null],
  ];
  for (const [text, guard] of cases) assert.equal(guardOf(text), guard, text);
});

test("in three's sources, the changed chunks' entries become their new text and nothing else changes", () => {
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
  const texts = new Map([
    ['only_phong', '#error only_phong'],
    ['meshphong_vert', '#ifdef X\n#error meshphong_vert\n#endif'],
    ['meshphong_frag', '#error meshphong_frag'],
  ]);
  const text = (name) => JSON.stringify(texts.get(name));
  assert.equal(
    leaveOutChunkEntries(source, texts),
    source
      .replace('only_phong: only_phong,', `only_phong: ${text('only_phong')},`)
      .replace('meshphong_vert: meshphong.vertex,', `meshphong_vert: ${text('meshphong_vert')},`)
      .replace('meshphong_frag: meshphong.fragment', `meshphong_frag: ${text('meshphong_frag')}`),
  );
  assert.throws(() => leaveOutChunkEntries(source, new Map([['no_such_chunk', '']])), /no chunk no_such_chunk/);
  assert.throws(() => leaveOutChunkEntries('const x = 1;', new Map()), /no ShaderChunk object/);
});

test('a name the page uses keeps what it draws with or turns on; naming the shader library keeps all', () => {
  const all = unusedShaders(new Set());
  assert.ok(all.programs.includes('meshphysical') && all.programs.includes('meshphong'));
  assert.ok(all.features.includes('USE_SKINNING') && all.chunks.includes('tonemapping_pars_fragment'));
  assert.ok(!unusedShaders(new Set(['MeshStandardMaterial'])).programs.includes('meshphysical'));
  assert.ok(!unusedShaders(new Set(['Sprite'])).programs.includes('sprite'));
  assert.ok(!unusedShaders(new Set(['PointLight'])).programs.includes('distanceRGBA'));
  assert.ok(!unusedShaders(new Set(['SkinnedMesh'])).features.includes('USE_SKINNING'));
  assert.ok(!unusedShaders(new Set(['toneMapping'])).chunks.includes('tonemapping_pars_fragment'));
  assert.deepEqual(unusedShaders(new Set(['ShaderLib'])), { programs: [], chunks: [], features: [] });
});

test("on the real three.js, everything the page's materials and the renderer include stays", () => {
  const require = createRequire(import.meta.url);
  const file = join(dirname(require.resolve('three')), 'three.module.js');
  const page = namesIn(join(here, '..', 'src'));
  assert.ok(page.has('MeshLambertMaterial') && page.has('WebGLRenderer'), 'the page is read');
  const unused = unusedShaders(page);
  const { left, guarded } = leaveOutShaders(readFileSync(file, 'utf8'), unused.programs, unused);
  assert.ok(left.length > 20, `${left.length} chunks left out`);
  assert.ok(guarded.length > 20, `${guarded.length} chunks guarded`);
  const needed = new Set();
  const visit = (name) => {
    if (needed.has(name)) return;
    needed.add(name);
    for (const [, included] of ShaderChunk[name].matchAll(/#include +<(\w+)>/g)) visit(included);
  };
  // The page's materials, the shadows of its directional light, its textured sky.
  const kept = ['meshbasic', 'meshlambert', 'depth', 'background'];
  for (const program of kept) ['vert', 'frag'].forEach((end) => visit(`${program}_${end}`));
  ['colorspace_pars_fragment'].forEach(visit);
  assert.deepEqual(left.filter((name) => needed.has(name)), []);
  // What is guarded is compiled only for a feature the page never turns on.
  for (const name of guarded) assert.ok(unused.features.includes(guardOf(ShaderChunk[name])), name);
  assert.ok(guarded.every((name) => needed.has(name)), 'only chunks the kept programs include are guarded');
  for (const name of ['skinning_vertex', 'morphtarget_vertex', 'envmap_fragment', 'clipping_planes_fragment'])
    assert.ok(guarded.includes(name), name);
});
