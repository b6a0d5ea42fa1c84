// Stands in for three's WebGLMorphtargets: the game's shapes never morph
// (the renderer only calls this for a geometry with morph attributes).
import { leftOut } from './leftOut.js';

export function WebGLMorphtargets() {
  return { update: () => leftOut('morph targets') };
}
