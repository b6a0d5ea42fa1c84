// What browser tests may ask the page, on window.__pullback, only when the
// page was opened with ?test. With ?test&clock=manual the game stands still
// until the test advances it, so that scripted timing is exact.
import type { Game } from './game';
import { RECORD_KEY, parseRecord } from './storage';

export interface TestHook {
  ready: boolean;
  scene(): number;
  runFlags(): { checkstart: boolean; checkOver: boolean; checkComplete: boolean };
  car(): { position: number[]; velocity: number[] } | null;
  savedKeys(): Record<string, number> | null;
  // Runs whole frames of 1/60 s (manual clock), drawing the last unless told not to.
  advance(frames: number, drawLast?: boolean): void;
  // Reference pixels (y up) to client pixels.
  toClient(x: number, y: number): { x: number; y: number };
  // World position of the first active object of that name, or null.
  positionOf(name: string): number[] | null;
  // Client pixel where the first active object of that name shows, or null.
  screenOf(name: string): { x: number; y: number } | null;
  // The sound context: "locked" before the first touch, then "running" or "suspended".
  audio(): string;
  // Sound players sounding now.
  voices(): number;
  // Clips of the content ready to play, of how many; and how many a play had to make in its frame.
  soundClips(): { ready: number; known: number; madeOnDemand: number };
  // The music and sound switches as the sound board holds them.
  switches(): { music: boolean; sound: boolean };
  // Draw calls of the last drawn frame.
  drawCalls(): number;
  // How far the world is bent now (0: flat).
  bend(): number;
  // The drawn colour at a client pixel, 0..255 each.
  pixel(x: number, y: number): number[];
}

function positionOf(game: Game, name: string): number[] | null {
  const o = (game.bridge.m.ccall('pb_object_position', 'number', ['string'], [name]) as number) >> 2;
  const f = game.bridge.f32;
  return f[o] === 1 ? [f[o + 1], f[o + 2], f[o + 3]] : null;
}

export function installTestHook(game: Game, manualClock: boolean): TestHook {
  const hook: TestHook = {
    ready: true,
    scene: () => game.bridge.sceneIndex(),
    runFlags: () => game.bridge.runFlags(),
    car: () => game.bridge.car(),
    savedKeys: () => {
      const text = localStorage.getItem(RECORD_KEY);
      if (text === null) return null;
      const parsed = parseRecord(text);
      return 'values' in parsed ? parsed.values : null;
    },
    advance: (frames: number, drawLast = true) => {
      if (!manualClock) throw new Error('advance needs ?clock=manual');
      for (let i = 0; i < frames; i++) game.frame(1 / 60, drawLast && i === frames - 1);
    },
    toClient: (x, y) => game.stage.toClient(x, y),
    audio: () => game.sound.state,
    voices: () => game.sound.voiceCount,
    soundClips: () => game.sound.clipCounts,
    switches: () => ({ ...game.sound.switches }),
    bend: () => game.world.bendAmount,
    drawCalls: () => game.world.renderer.info.render.calls,
    positionOf: (name) => positionOf(game, name),
    screenOf: (name) => {
      const p = positionOf(game, name);
      if (p === null) return null;
      const at = game.world.project(p[0], p[1], p[2]);
      if (at === null) return null;
      const r = game.stage.element.getBoundingClientRect();
      return { x: r.left + at.x * r.width, y: r.top + at.y * r.height };
    },
    pixel: (x, y) => {
      // Draw and read in one go: the drawing buffer is only kept until the frame is shown.
      game.frame(0);
      const renderer = game.world.renderer;
      const gl = renderer.getContext();
      const canvas = renderer.domElement;
      const r = canvas.getBoundingClientRect();
      const px = Math.floor(((x - r.left) / r.width) * canvas.width);
      const py = Math.floor(((r.bottom - y) / r.height) * canvas.height);
      const out = new Uint8Array(4);
      gl.readPixels(px, py, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
      return Array.from(out);
    },
  };
  (window as unknown as { __pullback: TestHook }).__pullback = hook;
  return hook;
}
