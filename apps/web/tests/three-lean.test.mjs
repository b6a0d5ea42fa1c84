// The build leaves out of three.js what the game never uses (tools/three-lean.ts):
// what is left out fails loudly when reached, what stays is three's own code,
// and the shaders are the text three's own build ships.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import * as three from 'three';
import { build, parseAst } from 'vite';

import { BODIES, MODULES, leaveOutBodies, threeLean, trimGlsl } from '../tools/three-lean.ts';
import { threeShaders } from '../tools/three-shaders.ts';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..');
const threeSrc = join(web, 'node_modules', 'three', 'src');
const LEFT_OUT = /is left out of this build \(apps\/web\/tools\/three-lean\.ts\)/;

// `entry` bundled with the page's three.js plugins, loaded, and the ids of the modules in it.
let lean;
let bundled;
let scratch;
before(async () => {
  const out = await build({
    configFile: false,
    root: web,
    logLevel: 'silent',
    plugins: [threeLean(), threeShaders(join(web, 'src'))],
    build: {
      write: false,
      minify: false,
      lib: { entry: join(here, 'support', 'three-lean-entry.js'), formats: ['es'], fileName: 'lean' },
    },
  });
  const chunk = (Array.isArray(out) ? out[0] : out).output[0];
  bundled = Object.keys(chunk.modules).map((id) => id.replace(/\\/g, '/'));
  scratch = mkdtempSync(join(tmpdir(), 'three-lean-'));
  writeFileSync(join(scratch, 'lean.mjs'), chunk.code);
  lean = await import(pathToFileURL(join(scratch, 'lean.mjs')).href);
});
after(() => scratch && rmSync(scratch, { recursive: true, force: true }));

test("the page's three.js is three's sources, with the left-out modules replaced", () => {
  assert.ok(bundled.some((id) => id.endsWith('/three/src/renderers/WebGLRenderer.js')), 'three/src is bundled');
  assert.ok(!bundled.some((id) => id.includes('/three/build/')), 'not three/build');
  for (const [file, stub] of Object.entries(MODULES)) {
    assert.ok(!bundled.some((id) => id.endsWith(`/three/src/${file}`)), `${file} is left out`);
    assert.ok(bundled.some((id) => id.endsWith(`/tools/three-lean/${stub}`)), `${stub} stands in`);
  }
  assert.ok(!bundled.some((id) => id.endsWith('/extras/PMREMGenerator.js')), 'PMREM goes with the cube-UV maps');
  assert.ok(!bundled.some((id) => id.endsWith('/webxr/WebXRController.js')), 'the XR controllers go with XR');
  assert.equal(typeof lean.WebGLRenderer, 'function');
});

test('each stand-in offers what the module it replaces exports', async () => {
  for (const [file, stub] of Object.entries(MODULES)) {
    const original = Object.keys(await import(pathToFileURL(join(threeSrc, file)).href));
    const replaced = Object.keys(await import(pathToFileURL(join(web, 'tools', 'three-lean', stub)).href));
    assert.deepEqual(replaced.sort(), original.sort(), file);
  }
});

test('reaching a left-out module throws, naming what and where; the rest passes through', async () => {
  const stub = (name) => import(pathToFileURL(join(web, 'tools', 'three-lean', name)).href);
  const { WebGLCubeMaps } = await stub('WebGLCubeMaps.js');
  const { WebGLCubeUVMaps } = await stub('WebGLCubeUVMaps.js');
  const { WebGLMorphtargets } = await stub('WebGLMorphtargets.js');
  const { WebGLUniformsGroups } = await stub('WebGLUniformsGroups.js');
  const { WebXRManager } = await stub('WebXRManager.js');
  const texture = (mapping) => Object.assign(new three.Texture(), { mapping });
  const plain = texture(three.UVMapping);
  for (const maps of [WebGLCubeMaps(), WebGLCubeUVMaps()]) {
    assert.equal(maps.get(plain), plain);
    assert.equal(maps.get(null), null);
    assert.throws(() => maps.get(texture(three.EquirectangularReflectionMapping)), LEFT_OUT);
  }
  assert.throws(() => WebGLCubeUVMaps().get(texture(three.CubeReflectionMapping)), /PMREM.*left out/);
  assert.throws(() => WebGLMorphtargets().update(), /morph targets is left out/);
  assert.throws(() => WebGLUniformsGroups().bind(), /uniform buffer objects.*left out/);
  const xr = new WebXRManager();
  assert.equal(xr.isPresenting, false);
  assert.equal(xr.enabled, false);
  xr.setAnimationLoop(() => {});
  assert.throws(() => xr.setSession({}), /WebXR is left out/);
});

test('reaching a left-out function throws; the class around it works as before', () => {
  const mesh = new lean.Mesh(new lean.BoxGeometry(), new lean.MeshBasicMaterial());
  mesh.position.set(1, 2, 3);
  mesh.updateMatrixWorld();
  assert.deepEqual(mesh.matrixWorld.elements.slice(12), [1, 2, 3, 1]);
  assert.throws(() => mesh.raycast(new lean.Raycaster(), []), /ray casting \(raycast\) is left out/);
  assert.throws(() => new lean.Object3D().toJSON(), /JSON export \(toJSON\) is left out/);
  assert.throws(() => mesh.material.toJSON(), LEFT_OUT);
  const colour = new lean.Color(0x336699);
  assert.equal(colour.getHex(), 0x336699);
  assert.equal(colour.setRGB(1, 0.5, 0).getHexString(), new three.Color().setRGB(1, 0.5, 0).getHexString());
  assert.throws(() => colour.set('#ff0000'), /CSS colour strings \(setStyle\) is left out/);
  assert.throws(() => colour.setColorName('red'), LEFT_OUT);
  assert.throws(() => lean.Color.NAMES, /CSS colour names \(Color\.NAMES\) is left out/);
});

test('a function or branch to leave out is found, a function once, or the build stops', () => {
  const code = 'class A { keep() { return 1; } drop(x) { return x; } }\nfunction gone() { return 2; }';
  const from = './leftOut.js';
  const out = leaveOutBodies(code, parseAst(code), { drop: 'dropping', gone: 'going' }, 'x.js', from);
  assert.match(out, /keep\(\) \{ return 1; \}/);
  assert.match(out, /drop\(x\) \{ leftOut\("dropping \(drop\)"\); \}/);
  assert.match(out, /function gone\(\) \{ leftOut\("going \(gone\)"\); \}/);
  assert.match(out, /^import \{ leftOut \} from "\.\/leftOut\.js";/);
  assert.throws(() => leaveOutBodies(code, parseAst(code), { missing: 'm' }, 'x.js', from), /no missing in three\/src\/x\.js/);
  const twice = 'function a() {} class B { a() {} }';
  assert.throws(() => leaveOutBodies(twice, parseAst(twice), { a: 'a' }, 'x.js', from), /a is there twice/);
  const branchy = 'function up(t) { if ( t.a ) { a(); } else if ( t.b ) { b(); } if ( t.b ) { c(); } return t; }';
  const cut = leaveOutBodies(branchy, parseAst(branchy), { 'up: t.b': 'bees' }, 'x.js', from);
  assert.equal(
    cut.split('\n')[1],
    'function up(t) { if ( t.a ) { a(); } else if ( t.b ) { leftOut("bees (up: t.b)"); } if ( t.b ) { leftOut("bees (up: t.b)"); } return t; }',
  );
  assert.throws(() => leaveOutBodies(branchy, parseAst(branchy), { 'up: t.c': 'c' }, 'x.js', from), /no "if \( t\.c \)" in up/);
  assert.throws(() => leaveOutBodies(branchy, parseAst(branchy), { up: 'u', 'up: t.a': 'a' }, 'x.js', from), /overlaps/);
  const statement = 'X.NAMES = names;';
  const stood = leaveOutBodies(`${code}\n${statement}`, parseAst(code), {}, 'x.js', from, { [statement]: 'X.NAMES = {};' });
  assert.match(stood, /\nX\.NAMES = \{\};$/);
  assert.throws(() => leaveOutBodies(code, parseAst(code), {}, 'x.js', from, { [statement]: '' }), /is not there once/);
  assert.ok(Object.keys(BODIES['renderers/WebGLRenderer.js']).includes('copyTextureToTexture'));
});

test("the shaders that stay are the text three's build ships; the left-out ones an #error, guarded as before", () => {
  let kept = 0;
  let guarded = 0;
  for (const [name, text] of Object.entries(three.ShaderChunk)) {
    const lines = lean.ShaderChunk[name].split('\n');
    if (lines[0].startsWith('#error')) continue;
    if (lines.length === 3 && lines[1].startsWith(`#error ${name} is left out`)) {
      guarded++;
      assert.equal(lines[0], text.split('\n')[0], name);
      continue;
    }
    kept++;
    assert.equal(lean.ShaderChunk[name], text, name);
  }
  assert.ok(kept > 30 && guarded > 20, `${kept} chunks kept, ${guarded} guarded`);
  assert.match(lean.ShaderChunk.meshphong_vert, /^#error meshphong_vert is left out/);
  assert.match(lean.ShaderChunk.skinning_vertex, /^#ifdef USE_SKINNING\n#error skinning_vertex is left out/);
  // The trim itself, on a chunk of three's sources.
  const source = readFileSync(join(threeSrc, 'renderers', 'shaders', 'ShaderChunk', 'common.glsl.js'), 'utf8');
  assert.equal(trimGlsl(source), `export default ${JSON.stringify(three.ShaderChunk.common)};\n`);
});
