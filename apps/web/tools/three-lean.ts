// three.js's WebGLRenderer brings every feature it can draw, wanted or not:
// its constructor makes the WebXR manager, the PMREM and cube-map converters,
// morph targets and uniform buffers, its texture code handles every kind of
// texture, and its classes carry JSON export, ray casting and CSS colours.
// No bundler can leave those out, because they are reached from code that
// runs. This plugin does, for the features the game never uses: the page's
// `three` becomes three's own sources (three/src, the same release, GLSL
// trimmed as three's own build trims it), with the modules in MODULES
// replaced by the small ones in tools/three-lean/, and the functions and
// branches in BODIES emptied down to a call that throws. Reaching anything
// left out throws an Error naming this file (the browser tests fail on any
// page error): a page that starts using one of these features takes its
// line out.
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import type { Plugin } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
const leftOutModule = join(here, 'three-lean', 'leftOut.js');

// three/src modules -> the small module in tools/three-lean/ used instead.
export const MODULES: Record<string, string> = {
  // WebXR sessions (with their controllers, hands and depth sensing): never started.
  'renderers/webxr/WebXRManager.js': 'WebXRManager.js',
  // Equirectangular textures as cube maps: the sky is a plain gradient texture.
  'renderers/webgl/WebGLCubeMaps.js': 'WebGLCubeMaps.js',
  // PMREM, the cube-UV maps of physical materials and blurred backgrounds: no environment maps.
  'renderers/webgl/WebGLCubeUVMaps.js': 'WebGLCubeUVMaps.js',
  // Morph targets: the shapes never morph.
  'renderers/webgl/WebGLMorphtargets.js': 'WebGLMorphtargets.js',
  // Uniform buffer objects of a ShaderMaterial's uniformsGroups: the page has none.
  'renderers/webgl/WebGLUniformsGroups.js': 'WebGLUniformsGroups.js',
};

// three/src modules -> functions (declarations, class methods, `this.name =
// function`) whose bodies are left out, with what they are for; a key
// "function: test" names the blocks run when `if ( test )` holds in it.
const JSON_EXPORT = { toJSON: 'JSON export' };
export const BODIES: Record<string, Record<string, string>> = {
  'renderers/WebGLRenderer.js': {
    compile: 'compiling materials ahead of a render',
    compileAsync: 'compiling materials ahead of a render',
    readRenderTargetPixels: 'reading render target pixels',
    readRenderTargetPixelsAsync: 'reading render target pixels',
    copyFramebufferToTexture: 'copying into textures',
    copyTextureToTexture: 'copying into textures',
    initRenderTarget: 'initialising render targets ahead of use',
    initTexture: 'initialising textures ahead of use',
    renderTransmissionPass: 'transmission (physical materials)',
    setRenderTargetTextures: 'render targets with outside textures (WebXR)',
    setRenderTargetFramebuffer: 'render targets with outside framebuffers (WebXR)',
    'renderBufferDirect: object.isBatchedMesh': 'batched meshes',
    'setProgram: object.isBatchedMesh': 'batched meshes',
  },
  'renderers/webgl/WebGLProgram.js': { getToneMappingFunction: 'tone mapping' },
  'renderers/webgl/WebGLTextures.js': {
    setTexture2DArray: 'array textures',
    setTexture3D: '3D textures',
    setTextureCube: 'cube textures',
    uploadCubeTexture: 'cube textures',
    setupDepthTexture: 'depth textures',
    updateTexture: 'partial texture updates',
    getRow: 'partial texture updates',
    updateVideoTexture: 'video textures',
    'uploadTexture: texture.isDepthTexture': 'depth textures',
    'uploadTexture: texture.isDataTexture': 'data textures',
    'uploadTexture: texture.isCompressedTexture': 'compressed textures',
    'uploadTexture: texture.isDataArrayTexture': 'array textures',
    'uploadTexture: texture.isData3DTexture': '3D textures',
    'uploadTexture: texture.isFramebufferTexture': 'framebuffer textures',
    'setupRenderTarget: isCube': 'cube render targets',
    'setupRenderTarget: isMultipleRenderTargets': 'render targets of several textures',
    'setupRenderTarget: ( renderTarget.samples > 0 ) && useMultisampledRTT( renderTarget ) === false': 'multisampled render targets',
    'updateMultisampleRenderTarget: renderTarget.samples > 0': 'multisampled render targets',
  },
  // The sky is a plain texture: cube and cube-UV backgrounds are left out.
  'renderers/webgl/WebGLBackground.js': {
    'addToRenderList: background && ( background.isCubeTexture || background.mapping === CubeUVReflectionMapping )': 'cube backgrounds',
  },
  'renderers/webgl/WebGLShadowMap.js': { VSMPass: 'VSM shadow maps' },
  // The page lights with a hemisphere and a directional light only.
  'renderers/webgl/WebGLLights.js': {
    'setup: light.isLightProbe': 'light probes',
    'setup: light.isSpotLight': 'spot lights',
    'setup: light.isRectAreaLight': 'rect area lights',
    'setup: light.isPointLight': 'point lights',
    'setup: rectAreaLength > 0': 'rect area lights',
    'setupView: light.isSpotLight': 'spot lights',
    'setupView: light.isRectAreaLight': 'rect area lights',
    'setupView: light.isPointLight': 'point lights',
  },
  // Colours are numbers here: CSS colour strings and names (with the table of 148 names) are left out.
  'math/Color.js': { setStyle: 'CSS colour strings', setColorName: 'CSS colour names' },
  'objects/Mesh.js': { raycast: 'ray casting', _computeIntersections: 'ray casting' },
  'objects/InstancedMesh.js': { raycast: 'ray casting' },
  ...Object.fromEntries(
    [
      'cameras/OrthographicCamera.js',
      'cameras/PerspectiveCamera.js',
      'core/BufferAttribute.js',
      'core/BufferGeometry.js',
      'core/InstancedBufferAttribute.js',
      'core/Object3D.js',
      'lights/Light.js',
      'lights/LightShadow.js',
      'materials/Material.js',
      'materials/ShaderMaterial.js',
      'scenes/Fog.js',
      'scenes/Scene.js',
      'textures/Source.js',
      'textures/Texture.js',
    ].map((file) => [file, JSON_EXPORT]),
  ),
};

// three/src modules -> statements (exactly as written there) and what stands
// in for them; the leftOut of the bodies above is in scope.
export const STATEMENTS: Record<string, Record<string, string>> = {
  'math/Color.js': {
    'Color.NAMES = _colorKeywords;': "Object.defineProperty( Color, 'NAMES', { get: () => leftOut( 'CSS colour names (Color.NAMES)' ) } );",
  },
};

// Shader text as three's own build writes it: comments, blank lines and
// trailing indentation before comments dropped, as one string literal.
export function trimGlsl(code: string): string {
  return code.replace(/\/\* glsl \*\/`(.*?)`/gs, (_, text: string) =>
    JSON.stringify(
      text
        .trim()
        .replace(/\r/g, '')
        .replace(/[ \t]*\/\/.*\n/g, '')
        .replace(/[ \t]*\/\*[\s\S]*?\*\//g, '')
        .replace(/\n{2,}/g, '\n'),
    ),
  );
}

type Node = { type: string; start: number; end: number; [key: string]: any };

function visit(node: unknown, each: (n: Node) => void): void {
  if (Array.isArray(node)) node.forEach((n) => visit(n, each));
  else if (node && typeof node === 'object') {
    if (typeof (node as Node).type === 'string') each(node as Node);
    for (const value of Object.values(node)) if (value && typeof value === 'object') visit(value, each);
  }
}

// The name and body of a function declaration, a class method or `this.name = function`.
function functionOf(n: Node): { name: string; body: Node } | null {
  if (n.type === 'FunctionDeclaration' && n.id) return { name: n.id.name, body: n.body };
  if (n.type === 'MethodDefinition' && n.key.type === 'Identifier') return { name: n.key.name, body: n.value.body };
  if (
    n.type === 'AssignmentExpression' &&
    n.left.type === 'MemberExpression' &&
    n.left.object.type === 'ThisExpression' &&
    n.left.property.type === 'Identifier' &&
    (n.right.type === 'FunctionExpression' || n.right.type === 'ArrowFunctionExpression') &&
    n.right.body.type === 'BlockStatement'
  )
    return { name: n.left.property.name, body: n.right.body };
  return null;
}

// `code` with the bodies of the functions in `table` (and the branches
// "function: test", the block run when `if (test)` holds inside that
// function) replaced by a call to leftOut (imported from `from`), and the
// `statements` by their stand-ins; each must be there exactly once.
export function leaveOutBodies(
  code: string,
  ast: unknown,
  table: Record<string, string>,
  file: string,
  from: string,
  statements: Record<string, string> = {},
): string {
  const where = `three/src/${file}`;
  const functions = new Map<string, Node>();
  visit(ast, (n) => {
    const f = functionOf(n);
    if (!f || !Object.keys(table).some((key) => key === f.name || key.startsWith(`${f.name}: `))) return;
    if (functions.has(f.name)) throw new Error(`three-lean: ${f.name} is there twice in ${where}`);
    functions.set(f.name, f.body);
  });
  const blocks: Array<[string, Node]> = Object.keys(table).flatMap((key): Array<[string, Node]> => {
    const [name, test] = key.split(': ');
    const body = functions.get(name);
    if (!body) throw new Error(`three-lean: no ${name} in ${where} (has three.js changed?)`);
    if (test === undefined) return [[key, body]];
    const branches: Array<[string, Node]> = [];
    visit(body, (n) => {
      if (n.type === 'IfStatement' && code.slice(n.test.start, n.test.end) === test && n.consequent.type === 'BlockStatement')
        branches.push([key, n.consequent]);
    });
    if (branches.length === 0) throw new Error(`three-lean: no "if ( ${test} )" in ${name} in ${where} (has three.js changed?)`);
    return branches;
  });
  blocks.sort(([, a], [, b]) => b.start - a.start);
  blocks.forEach(([, block], i) => {
    if (i > 0 && block.end > blocks[i - 1][1].start) throw new Error(`three-lean: what is left out of ${where} overlaps`);
  });
  for (const [key, block] of blocks)
    code = `${code.slice(0, block.start)}{ leftOut(${JSON.stringify(`${table[key]} (${key})`)}); }${code.slice(block.end)}`;
  for (const [statement, replacement] of Object.entries(statements)) {
    const parts = code.split(statement);
    if (parts.length !== 2) throw new Error(`three-lean: "${statement}" is not there once in ${where} (has three.js changed?)`);
    code = parts.join(replacement);
  }
  return `import { leftOut } from ${JSON.stringify(from)};\n${code}`;
}

// The path of a three/src module inside three/src, or null.
function insideThree(id: string): string | null {
  return id.replace(/\\/g, '/').match(/\/three\/src\/(.+)$/)?.[1] ?? null;
}

export function threeLean(): Plugin {
  return {
    name: 'pullback-three-lean',
    apply: 'build',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (source === 'three') return this.resolve('three/src/Three.js', importer, { ...options, skipSelf: true });
      if (!importer || insideThree(importer) === null || !source.startsWith('.')) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      const file = resolved && insideThree(resolved.id);
      return file && Object.hasOwn(MODULES, file) ? join(here, 'three-lean', MODULES[file]) : null;
    },
    transform(code, id) {
      const file = insideThree(id);
      if (file === null) return null;
      if (file.endsWith('.glsl.js')) return { code: trimGlsl(code), map: null };
      if (!Object.hasOwn(BODIES, file)) return null;
      return { code: leaveOutBodies(code, this.parse(code), BODIES[file], file, leftOutModule, STATEMENTS[file]), map: null };
    },
  };
}
