// Plays the engine's sound changes through Web Audio. Browsers keep audio
// suspended until a user gesture, so the context is made (or resumed) by the
// first touch; changes that arrive before that are remembered, so a looping
// sound that is still meant to play starts at the unlock. From the unlock on,
// every clip the content names is made ahead, a slice at a time in idle
// moments, so that a sound's first play costs its frame nothing; one asked
// for sooner is made there and then.

import { ClipRender, type ClipSpec } from "./synth";

// One sound player's start: `key` names the player (several may share a clip).
export interface SoundChange {
  key: string;
  clip: ClipSpec;
  volume: number;
  pitch: number;
  loop: boolean;
}

export interface AudioSwitches {
  music: boolean;
  sound: boolean;
}

const SWITCHES_KEY = "pullback.audio.v1";

export function loadSwitches(storage: Storage | undefined): AudioSwitches {
  try {
    const raw = storage?.getItem(SWITCHES_KEY);
    if (raw) {
      const v = JSON.parse(raw) as Partial<AudioSwitches>;
      return { music: v.music !== false, sound: v.sound !== false };
    }
  } catch {
    // A damaged record only costs the player their two switches.
  }
  return { music: true, sound: true };
}

export function saveSwitches(storage: Storage | undefined, s: AudioSwitches): void {
  try {
    storage?.setItem(SWITCHES_KEY, JSON.stringify(s));
  } catch {
    // Storage full or denied: the switches still hold for this launch.
  }
}

export const isMusic = (clip: ClipSpec) => /^\s*music\s*:/i.test(clip.synth);

// A clip the board makes ahead, and whether its players loop.
export interface KnownClip {
  clip: ClipSpec;
  loop: boolean;
}

// How the board is handed idle moments: `work` is called with how long it may
// run (or that the page had none for a while), and asks again while clips are left.
export interface IdleTime {
  timeRemaining(): number;
  didTimeout?: boolean;
}
export type IdleScheduler = (work: (deadline: IdleTime) => void) => void;

// Idle callbacks where the browser has them, else short timeouts with a
// small share of time each.
export const browserIdle: IdleScheduler = (work) => {
  if (typeof requestIdleCallback === "function") {
    requestIdleCallback(work, { timeout: 500 });
    return;
  }
  setTimeout(() => {
    const until = performance.now() + 4;
    work({ timeRemaining: () => Math.max(0, until - performance.now()) });
  }, 16);
};

// Samples per slice: well under a millisecond of work on a phone.
const SLICE = 2048;
// What an idle moment keeps back for the browser's own work.
const IDLE_MARGIN_MS = 1;

export interface SoundBoardOptions {
  makeContext?: () => AudioContext;
  clips?: readonly KnownClip[];
  idle?: IdleScheduler;
}

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
}

export class SoundBoard {
  private ctx: AudioContext | null = null;
  private buffers = new Map<string, AudioBuffer>();
  private voices = new Map<string, Voice>();
  // Looping sounds that should be playing now, by player: what the unlock restarts.
  private wanted = new Map<string, SoundChange>();
  private musicBus: GainNode | null = null;
  private soundBus: GainNode | null = null;
  private holds = new Set<string>();
  private readonly makeContext: () => AudioContext;
  private readonly known: readonly KnownClip[];
  // What is left to make ahead, in the order handed.
  private readonly ahead: KnownClip[];
  private readonly idle: IdleScheduler;
  // The clip being made ahead, part done.
  private making: ClipRender | null = null;
  // Clips made inside a play because they were not ready yet.
  private madeOnDemand = 0;

  constructor(
    public switches: AudioSwitches,
    options: SoundBoardOptions = {},
  ) {
    this.makeContext = options.makeContext ?? (() => new AudioContext());
    this.known = options.clips ?? [];
    this.ahead = [...this.known];
    this.idle = options.idle ?? browserIdle;
  }

  get state(): string {
    return this.ctx?.state ?? "locked";
  }

  // Call from a user gesture (pointerdown, click).
  unlock(): void {
    if (!this.ctx) {
      this.ctx = this.makeContext();
      this.musicBus = this.ctx.createGain();
      this.soundBus = this.ctx.createGain();
      this.musicBus.connect(this.ctx.destination);
      this.soundBus.connect(this.ctx.destination);
      this.applySwitches();
      for (const change of this.wanted.values()) this.start(change);
      this.makeAheadLater();
    }
    this.applyHolds();
  }

  // Of the clips it was handed, how many are ready to play; and how many clips a play had to make.
  get clipCounts(): { ready: number; known: number; madeOnDemand: number } {
    const ready = this.known.filter((k) => this.buffers.has(k.clip.name)).length;
    return { ready, known: this.known.length, madeOnDemand: this.madeOnDemand };
  }

  private makeAheadLater(): void {
    if (this.ahead.length > 0) this.idle((deadline) => this.makeAhead(deadline));
  }

  private makeAhead(deadline: IdleTime): void {
    if (!this.ctx) return;
    // A page with no idle moment for a while still gets one slice on.
    let owed = deadline.didTimeout ? 1 : 0;
    while (this.ahead.length > 0 && (deadline.timeRemaining() > IDLE_MARGIN_MS || owed-- > 0)) {
      const { clip, loop } = this.ahead[0];
      if (this.buffers.has(clip.name)) {
        this.ahead.shift();
        continue;
      }
      this.making ??= new ClipRender(clip, this.rateOf(clip), loop);
      if (this.making.step(SLICE)) {
        this.keep(clip, this.making);
        this.making = null;
        this.ahead.shift();
      }
    }
    this.makeAheadLater();
  }

  private rateOf(clip: ClipSpec): number {
    return isMusic(clip) ? 22050 : (this.ctx as AudioContext).sampleRate;
  }

  private keep(clip: ClipSpec, render: ClipRender): AudioBuffer {
    const ctx = this.ctx as AudioContext;
    const b = ctx.createBuffer(1, render.samples.length, render.rate);
    b.copyToChannel(render.samples, 0);
    this.buffers.set(clip.name, b);
    return b;
  }

  // Sound stops while any reason holds it (the page hidden, a full-screen
  // advert on screen) and goes on where it was when the last one lets go.
  hold(reason: string, on: boolean): void {
    if (on) this.holds.add(reason);
    else this.holds.delete(reason);
    this.applyHolds();
  }

  private applyHolds(): void {
    if (!this.ctx) return;
    if (this.holds.size > 0) {
      if (this.ctx.state === "running") void this.ctx.suspend();
    } else if (this.ctx.state === "suspended") {
      void this.ctx.resume();
    }
  }

  setSwitches(s: AudioSwitches): void {
    this.switches = s;
    this.applySwitches();
  }

  play(change: SoundChange): void {
    if (change.loop) this.wanted.set(change.key, change);
    else this.wanted.delete(change.key);
    if (this.ctx) this.start(change);
  }

  stop(key: string): void {
    this.wanted.delete(key);
    this.silence(key);
  }

  // Players sounding now (looping ones and one-shots not yet ended).
  get voiceCount(): number {
    return this.voices.size;
  }

  private applySwitches(): void {
    if (!this.ctx || !this.musicBus || !this.soundBus) return;
    const now = this.ctx.currentTime;
    this.musicBus.gain.setValueAtTime(this.switches.music ? 1 : 0, now);
    this.soundBus.gain.setValueAtTime(this.switches.sound ? 1 : 0, now);
  }

  // The clip's samples, made now if the idle work has not got to them yet
  // (finishing what it began when it was on this clip).
  private buffer(clip: ClipSpec, loop: boolean): AudioBuffer {
    const ready = this.buffers.get(clip.name);
    if (ready) return ready;
    ++this.madeOnDemand;
    let render = this.making;
    if (render?.spec.name === clip.name) {
      this.making = null;
    } else {
      render = new ClipRender(clip, this.rateOf(clip), loop);
    }
    render.finish();
    return this.keep(clip, render);
  }

  private start(change: SoundChange): void {
    const ctx = this.ctx;
    if (!ctx || !this.musicBus || !this.soundBus) return;
    // The engine plays a sound from the start: a restart replaces the voice.
    this.silence(change.key);
    const source = ctx.createBufferSource();
    source.buffer = this.buffer(change.clip, change.loop);
    source.loop = change.loop;
    source.playbackRate.value = change.pitch > 0 ? change.pitch : 1;
    const gain = ctx.createGain();
    gain.gain.value = Math.max(0, Math.min(1, change.volume));
    source.connect(gain);
    gain.connect(isMusic(change.clip) ? this.musicBus : this.soundBus);
    const voice = { source, gain };
    source.onended = () => {
      if (this.voices.get(change.key) === voice) this.voices.delete(change.key);
    };
    this.voices.set(change.key, voice);
    source.start();
  }

  private silence(key: string): void {
    const voice = this.voices.get(key);
    if (!voice) return;
    this.voices.delete(key);
    try {
      voice.source.stop();
    } catch {
      // Already ended.
    }
    voice.source.disconnect();
    voice.gain.disconnect();
  }
}
