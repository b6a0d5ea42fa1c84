// Runs the browser build's frame benchmark module (built by the `web` preset
// beside the game) and hands its numbers back as the native program prints them.
import createFrameBench from '../../build/web/pullback_web_framebench.mjs';

window.runFrameBench = async (frames, games) => {
  const m = await createFrameBench();
  const o = m._pb_frame_bench(frames, games) >> 3;
  const f = m.HEAPF64;
  return {
    microsPerFrame: f[o],
    allocationsPerFrame: f[o + 1],
    frames: f[o + 2],
    live: f[o + 3] === 1,
    coldMicrosPerFrame: f[o + 4],
    warmUpGames: f[o + 5],
    games: Array.from(f.subarray(o + 7, o + 7 + f[o + 6])),
  };
};
window.frameBenchReady = true;
