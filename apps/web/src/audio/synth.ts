// Makes every clip of the sound registry from its prose hint in the content
// ("engine: sawtooth 140 Hz with fast tremolo, low-passed"), so the game ships
// no audio files. The hint's first word picks a recipe; its numbers (Hz, kHz,
// bpm, "every 0.4 s") tune it. Rendering is plain sample maths, seeded by the
// clip's name, so a clip sounds the same on every launch and can be tested
// without an audio device.

export interface ClipSpec {
  name: string;
  length: number;
  synth: string;
}

export interface HintNumbers {
  kind: string;
  hz: number[];
  bpm?: number;
  every?: number;
  atRate?: number;
}

const TAU = Math.PI * 2;
// Long music is rendered as a shorter seamless loop: the clip loops anyway.
const MAX_RENDER_SECONDS = 16;

export function parseHint(hint: string): HintNumbers {
  const colon = hint.indexOf(":");
  const kind = (colon >= 0 ? hint.slice(0, colon) : hint).trim().toLowerCase();
  const hz: number[] = [];
  // "1-3 kHz" and "120 to 50 Hz" give their unit to every number before it.
  const re = /(\d+(?:\.\d+)?)(?:\s*(?:-|to|and)\s*(\d+(?:\.\d+)?))?\s*(k?Hz)/gi;
  let m: RegExpExecArray | null;
  while ((m = re.exec(hint)) !== null) {
    const scale = m[3].toLowerCase() === "khz" ? 1000 : 1;
    hz.push(Number(m[1]) * scale);
    if (m[2] !== undefined) hz.push(Number(m[2]) * scale);
  }
  const out: HintNumbers = { kind, hz };
  const bpm = /(\d+(?:\.\d+)?)\s*bpm/i.exec(hint);
  if (bpm) out.bpm = Number(bpm[1]);
  const every = /every\s+(\d+(?:\.\d+)?)\s*s\b/i.exec(hint);
  if (every) out.every = Number(every[1]);
  if (/twice a second/i.test(hint)) out.every = 0.5;
  const rate = /at\s+(\d+(?:\.\d+)?)\s*Hz/i.exec(hint);
  if (rate) out.atRate = Number(rate[1]);
  return out;
}

function seedOf(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; ++i) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h >>> 0;
}

function noiseSource(seed: number): () => number {
  let s = seed || 1;
  return () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 2147483648 - 1;
  };
}

const square = (phase: number) => (phase % 1 < 0.5 ? 1 : -1);
const saw = (phase: number) => 2 * (phase % 1) - 1;
const sine = (phase: number) => Math.sin(TAU * phase);

// A two-pole band-pass whose centre may move per sample.
class BandPass {
  private low = 0;
  private band = 0;
  process(x: number, hz: number, rate: number, q = 1.5): number {
    const f = Math.min(1.2, 2 * Math.sin((Math.PI * Math.min(hz, rate / 4)) / rate));
    const high = x - this.low - this.band / q;
    this.band += f * high;
    this.low += f * this.band;
    return this.band;
  }
}

class LowPass {
  private y = 0;
  process(x: number, hz: number, rate: number): number {
    const a = 1 - Math.exp((-TAU * hz) / rate);
    this.y += a * (x - this.y);
    return this.y;
  }
}

const decay = (t: number, seconds: number) => Math.exp((-t * 5) / seconds);

type Recipe = (t: number, i: number, ctx: RenderContext) => number;

interface RenderContext {
  rate: number;
  length: number;
  n: HintNumbers;
  noise: () => number;
  band: BandPass;
  low: LowPass;
  phase: number;
  hint: string;
}

const NOTE = (semitones: number) => 261.63 * Math.pow(2, semitones / 12);

// Clicks or dings of a given length repeated at a period: returns the time
// since the latest one.
const sinceTick = (t: number, period: number) => t % period;

// The tune's four chords of eight half-beat steps each.
export const musicCycle = (n: HintNumbers) => (32 * 60) / (n.bpm ?? 120) / 2;

const recipes: Record<string, Recipe> = {
  music(t, _i, c) {
    const beat = 60 / (c.n.bpm ?? 120);
    const step = Math.floor(t / (beat / 2));
    const inStep = t % (beat / 2);
    const chord = [0, 5, 7, 3][Math.floor(step / 8) % 4];
    const arp = [0, 4, 7, 12, 7, 4, 0, 7][step % 8];
    const lead = square(NOTE(12 + chord + arp) * t) * 0.25 * decay(inStep, beat);
    const bassNote = NOTE(-12 + chord + (step % 2 === 0 ? 0 : 7));
    const bass = saw(bassNote * t) * 0.3 * decay(inStep, beat * 0.8);
    return lead + bass;
  },
  engine(t, _i, c) {
    const [a = 120, b] = c.n.hz;
    const hz = b !== undefined && c.n.hz.length === 2 && !c.n.every ? a + ((b - a) * t) / c.length : a;
    c.phase += hz / c.rate;
    let v = saw(c.phase);
    if (/tremolo/i.test(c.hint)) v *= 0.6 + 0.4 * sine(18 * t);
    v = c.low.process(v, 900, c.rate);
    if (c.n.every && c.n.hz.length > 1) {
      const since = sinceTick(t, c.n.every);
      if (since < 0.12) v += square(c.n.hz[1] * t) * 0.3;
    }
    return v * 0.6;
  },
  ratchet(t, _i, c) {
    const since = sinceTick(t, 1 / (c.n.atRate ?? c.n.hz[0] ?? 16));
    return since < 0.008 ? c.band.process(c.noise(), 2500, c.rate, 2) * 2 : 0;
  },
  whoosh(t, _i, c) {
    const [from = 300, to = 4000] = c.n.hz;
    const hz = from * Math.pow(to / from, t / c.length);
    const env = Math.sin((Math.PI * t) / c.length);
    return c.band.process(c.noise(), hz, c.rate) * env * 1.5;
  },
  crash(t, _i, c) {
    const [thump = 60, ring = 900] = c.n.hz;
    return (
      c.noise() * decay(t, 0.25) * 0.6 +
      sine(thump * t) * decay(t, 0.4) * 0.6 +
      sine(ring * t) * decay(t, c.length) * 0.25
    );
  },
  thump(t, _i, c) {
    const [from = 120, to = 50] = c.n.hz;
    c.phase += (from + (to - from) * Math.min(1, t / c.length)) / c.rate;
    return sine(c.phase) * decay(t, c.length) + (t < 0.01 ? c.noise() * 0.5 : 0);
  },
  crack(t, _i, c) {
    const knock = c.n.hz[c.n.hz.length - 1] ?? 220;
    const burst = sinceTick(t, 0.07) < 0.015 && t < 0.25;
    const crackle = burst ? c.band.process(c.noise(), c.n.hz[0] ?? 2000, c.rate) : 0;
    return crackle * 1.2 + sine(knock * t) * decay(t, c.length * 0.6) * 0.6;
  },
  smash(t, _i, c) {
    const hz = c.n.hz[0] ?? 150;
    return c.noise() * decay(t, 0.2) * 0.6 + square(hz * t) * decay(t, c.length) * 0.3;
  },
  ambience(t, _i, c) {
    let v = c.low.process(c.noise(), 180, c.rate) * 1.5;
    const clatter = c.n.atRate;
    if (clatter) v += sinceTick(t, 1 / clatter) < 0.02 ? c.noise() * 0.3 : 0;
    const hornAt = c.length * 0.5;
    if (t > hornAt && t < hornAt + 0.6) {
      for (const hz of c.n.hz) if (hz !== clatter) v += square(hz * t) * 0.08;
    }
    return v;
  },
  bell(t, _i, c) {
    const hz = c.n.hz[0] ?? 1200;
    const since = sinceTick(t, c.n.every ?? 0.5);
    return (sine(hz * t) + 0.4 * sine(hz * 2.7 * t)) * decay(since, 0.4) * 0.4;
  },
  fanfare(t, _i, c) {
    const notes = [0, 4, 7, 12];
    const stepLen = 0.13;
    const step = Math.floor(t / stepLen);
    if (step < notes.length) return square(NOTE(12 + notes[step]) * t) * 0.3;
    const held = t - notes.length * stepLen;
    let v = 0;
    for (const s of [0, 4, 7]) v += square(NOTE(12 + s) * t) * 0.12;
    return v * decay(held, c.length);
  },
  blip(t, _i, c) {
    const [a = 988, b = 1319] = c.n.hz;
    return square((t < c.length * 0.4 ? a : b) * t) * 0.3 * decay(t, c.length * 2);
  },
  chime(t, _i, c) {
    let v = 0;
    for (const hz of c.n.hz.length ? c.n.hz : [1568, 2093]) v += sine(hz * t);
    const sparkle = 1 + 0.3 * sine(23 * t);
    return (v / Math.max(1, c.n.hz.length)) * decay(t, c.length) * 0.5 * sparkle;
  },
  creak(t, _i, c) {
    const half = c.length * 0.5;
    if (t < half) return c.band.process(c.noise(), 2000 - (1600 * t) / half, c.rate, 4) * 1.2;
    const s = t - half;
    return (sine(2093 * t) + sine(2637 * t)) * 0.2 * decay(s, half);
  },
  tick(t, _i, c) {
    const hz = c.n.hz[0] ?? 2000;
    return square(hz * t) * 0.3 * decay(t, c.length * 2);
  },
  tone(t, _i, c) {
    return sine((c.n.hz[0] ?? 440) * t) * 0.3 * decay(t, c.length);
  },
};

export function recipeName(hint: string): string {
  const kind = parseHint(hint).kind;
  return kind in recipes ? kind : "tone";
}

// Samples of one clip at `rate`, at most MAX_RENDER_SECONDS long; a fade at
// each end of one-shots keeps them from clicking.
export function renderClip(spec: ClipSpec, rate: number, loop = false): Float32Array<ArrayBuffer> {
  return new ClipRender(spec, rate, loop).finish();
}

// One clip's rendering, a slice at a time, so that it can be spread over idle
// moments; the samples come out the same however it is sliced.
export class ClipRender {
  readonly samples: Float32Array<ArrayBuffer>;
  private next = 0;
  private done = false;
  private readonly recipe: Recipe;
  private readonly ctx: RenderContext;

  constructor(
    readonly spec: ClipSpec,
    readonly rate: number,
    readonly loop = false,
  ) {
    const n = parseHint(spec.synth);
    const recipe = recipeName(spec.synth);
    let seconds = Math.max(0.02, Math.min(spec.length, MAX_RENDER_SECONDS));
    // A shortened tune still ends on the turn of its chord cycle, so it loops in time.
    if (recipe === "music" && seconds < spec.length) {
      const cycle = musicCycle(n);
      seconds = cycle * Math.max(1, Math.floor(seconds / cycle));
    }
    this.samples = new Float32Array(Math.round(seconds * rate));
    this.recipe = recipes[recipe];
    this.ctx = {
      rate,
      length: seconds,
      n,
      noise: noiseSource(seedOf(spec.name)),
      band: new BandPass(),
      low: new LowPass(),
      phase: 0,
      hint: spec.synth,
    };
  }

  get finished(): boolean {
    return this.done;
  }

  // Renders up to `count` more samples; true once the clip is whole.
  step(count: number): boolean {
    if (this.done) return true;
    const out = this.samples;
    const end = Math.min(out.length, this.next + count);
    for (let i = this.next; i < end; ++i) out[i] = this.recipe(i / this.rate, i, this.ctx);
    this.next = end;
    if (end === out.length) {
      this.shape();
      this.done = true;
    }
    return this.done;
  }

  finish(): Float32Array<ArrayBuffer> {
    this.step(Infinity);
    return this.samples;
  }

  private shape(): void {
    const out = this.samples;
    const count = out.length;
    const fade = Math.min(count >> 2, Math.round(this.rate * (this.loop ? 0.005 : 0.01)));
    for (let i = 0; i < fade; ++i) {
      const g = i / fade;
      out[i] *= g;
      out[count - 1 - i] *= g;
    }
    let peak = 0;
    for (let i = 0; i < count; ++i) peak = Math.max(peak, Math.abs(out[i]));
    if (peak > 0.95) for (let i = 0; i < count; ++i) out[i] *= 0.95 / peak;
  }
}
