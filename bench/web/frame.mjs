// Runs the browser build's frame benchmark module (built by the `web` preset
// beside the game) and leaves its numbers on window.frameBench.
import createFrameBench from '../../build/web/pullback_web_framebench.mjs';

window.runFrameBench = async (frames) => {
  const m = await createFrameBench();
  const o = m._pb_frame_bench(frames) >> 3;
  const f = m.HEAPF64;
  return {
    microsPerFrame: f[o],
    allocationsPerFrame: f[o + 1],
    frames: f[o + 2],
    live: f[o + 3] === 1,
    coldMicrosPerFrame: f[o + 4],
  };
};
window.frameBenchReady = true;
