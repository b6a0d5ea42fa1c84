// What three-lean.test.mjs reaches for, bundled from `three` as the page's build bundles it.
export {
  BoxGeometry,
  Color,
  Mesh,
  MeshBasicMaterial,
  Object3D,
  Raycaster,
  ShaderChunk,
  WebGLRenderer,
} from 'three';
