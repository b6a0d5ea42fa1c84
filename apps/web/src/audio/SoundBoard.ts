// Plays the engine's sound changes through Web Audio. Browsers keep audio
// suspended until a user gesture, so the context is made (or resumed) by the
// first touch; changes that arrive before that are remembered, so a looping
// sound that is still meant to play starts at the unlock.

import { renderClip, type ClipSpec } from "./synth";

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

  constructor(
    public switches: AudioSwitches,
    private readonly makeContext: () => AudioContext = () => new AudioContext(),
  ) {}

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
    }
    this.applyHolds();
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

  private buffer(clip: ClipSpec, loop: boolean): AudioBuffer {
    let b = this.buffers.get(clip.name);
    if (!b && this.ctx) {
      const rate = isMusic(clip) ? 22050 : this.ctx.sampleRate;
      const samples = renderClip(clip, rate, loop);
      b = this.ctx.createBuffer(1, samples.length, rate);
      b.copyToChannel(samples, 0);
      this.buffers.set(clip.name, b);
    }
    return b as AudioBuffer;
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
