// Stands in for three's WebXRManager: the game never starts a WebXR session,
// so the renderer only sees one that is never presenting.
import { EventDispatcher } from 'three/src/core/EventDispatcher.js';

import { leftOut } from './leftOut.js';

const xr = () => leftOut('WebXR');

export class WebXRManager extends EventDispatcher {
  constructor() {
    super();
    this.enabled = false;
    this.isPresenting = false;
    this.cameraAutoUpdate = true;
  }

  setAnimationLoop() {}
  getEnvironmentBlendMode() {}
  getSession() {
    return null;
  }
  dispose() {}
}
for (const name of ['setSession', 'getCamera', 'updateCamera', 'getController', 'getControllerGrip', 'getHand', 'hasDepthSensing', 'getDepthSensingMesh'])
  WebXRManager.prototype[name] = xr;
