// Stands in for three's WebGLCubeUVMaps, which prefilters environment maps
// (PMREM) for physical materials and blurred backgrounds: the game has
// neither, so every texture is passed on as it is.
import {
  CubeReflectionMapping,
  CubeRefractionMapping,
  EquirectangularReflectionMapping,
  EquirectangularRefractionMapping,
} from 'three/src/constants.js';

import { leftOut } from './leftOut.js';

const ENVIRONMENT = [CubeReflectionMapping, CubeRefractionMapping, EquirectangularReflectionMapping, EquirectangularRefractionMapping];

export function WebGLCubeUVMaps() {
  return {
    get(texture) {
      if (texture?.isTexture && ENVIRONMENT.includes(texture.mapping)) leftOut('PMREM (prefiltered environment maps)');
      return texture;
    },
    dispose() {},
  };
}
