// Stands in for three's WebGLCubeMaps, which turns equirectangular textures
// into cube maps for backgrounds and environment maps: the sky is a plain
// texture and no material reflects an environment, so every texture is
// passed on as it is.
import { EquirectangularReflectionMapping, EquirectangularRefractionMapping } from 'three/src/constants.js';

import { leftOut } from './leftOut.js';

export function WebGLCubeMaps() {
  return {
    get(texture) {
      const mapping = texture?.isTexture ? texture.mapping : undefined;
      if (mapping === EquirectangularReflectionMapping || mapping === EquirectangularRefractionMapping)
        leftOut('equirectangular backgrounds and environment maps');
      return texture;
    },
    dispose() {},
  };
}
