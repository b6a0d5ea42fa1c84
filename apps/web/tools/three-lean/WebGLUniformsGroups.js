// Stands in for three's WebGLUniformsGroups: the game's materials have no
// uniform buffer objects (a ShaderMaterial's uniformsGroups).
import { leftOut } from './leftOut.js';

export function WebGLUniformsGroups() {
  const groups = () => leftOut('uniform buffer objects (uniformsGroups)');
  return { update: groups, bind: groups, dispose() {} };
}
