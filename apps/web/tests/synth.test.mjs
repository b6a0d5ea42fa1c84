// The sounds the page makes from the content's hints, checked as samples
// (no audio device): every clip of the content is a real, audible sound of
// its own kind, the same on every launch, and the loops join up.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { ClipRender, musicCycle, parseHint, recipeName, renderClip } from '../src/audio/synth.ts';
import { contentSounds } from '../tools/sound-registry.mjs';

const content = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'content');
const RATE = 22050;

const rms = (samples) => Math.sqrt(samples.reduce((sum, v) => sum + v * v, 0) / samples.length);

describe('sounds made from their hints', () => {
  // Every sound player written anywhere in the content: its clip and whether it loops.
  const sounds = contentSounds(content);

  test('the content has the sound registry', () => {
    const names = sounds.map((s) => s.clip.name);
    assert.ok(sounds.length >= 15, `only ${sounds.length} clips found`);
    assert.ok(names.includes('music_bg'), 'the music is among them');
  });

  test('every clip of the content renders as an audible sound of its kind', () => {
    for (const { clip, loop } of sounds) {
      const what = `${clip.name} ("${clip.synth}")`;
      assert.equal(recipeName(clip.synth), parseHint(clip.synth).kind, `${what}: no recipe knows its kind`);
      const samples = renderClip(clip, RATE, loop);
      const seconds = samples.length / RATE;
      assert.ok(seconds > 0.015 && seconds <= Math.min(clip.length, 16) + 1 / RATE, `${what}: ${seconds} s long`);
      let peak = 0;
      for (const v of samples) {
        assert.ok(Number.isFinite(v), `${what}: a sample is not a number`);
        peak = Math.max(peak, Math.abs(v));
      }
      assert.ok(peak <= 0.95 + 1e-6, `${what}: peak ${peak} clips`);
      assert.ok(rms(samples) > 0.01, `${what}: all but silent (rms ${rms(samples)})`);
    }
  });

  test('a clip sounds the same on every launch, and two clips of one kind differ', () => {
    const [a, b] = sounds.filter((s) => parseHint(s.clip.synth).kind === 'engine').map((s) => s.clip);
    assert.deepEqual(renderClip(a, RATE), renderClip(a, RATE));
    assert.notDeepEqual(renderClip(a, RATE).subarray(0, 2000), renderClip(b, RATE).subarray(0, 2000));
  });

  test('a clip made a slice at a time is the clip made at once', () => {
    for (const { clip, loop } of sounds.filter((s) => ['music_bg', 'sfx_carrun', 'sfx_boost'].includes(s.clip.name))) {
      for (const slice of [1, 777, 4096]) {
        const render = new ClipRender(clip, RATE, loop);
        while (!render.step(slice));
        assert.deepEqual(render.samples, renderClip(clip, RATE, loop), `${clip.name} by ${slice}`);
      }
    }
  });

  test('looping clips join up: no jump where the end meets the start', () => {
    for (const { clip } of sounds.filter((s) => s.loop)) {
      const samples = renderClip(clip, RATE, true);
      const seam = Math.abs(samples[samples.length - 1] - samples[0]);
      assert.ok(seam < 0.02, `${clip.name}: a step of ${seam} at the loop`);
    }
  });

  test('long music is cut to whole turns of its chords', () => {
    const bg = sounds.find((s) => s.clip.name === 'music_bg').clip;
    const seconds = renderClip(bg, RATE, true).length / RATE;
    const turns = seconds / musicCycle(parseHint(bg.synth));
    assert.ok(Math.abs(turns - Math.round(turns)) < 1e-3 && turns >= 1, `${seconds} s is ${turns} turns`);
  });

  test('the numbers of a hint', () => {
    const cases = [
      ['crack: short noise bursts at 1-3 kHz over a hollow 220 Hz knock', { kind: 'crack', hz: [1000, 3000, 220] }],
      ['thump: sine dropping 120 to 50 Hz with a noise click', { kind: 'thump', hz: [120, 50] }],
      ['bell: 1.2 kHz ding twice a second', { kind: 'bell', hz: [1200], every: 0.5 }],
      ['engine: sawtooth 55 Hz idle with a 1 kHz reversing beep every 0.4 s', { kind: 'engine', hz: [55, 1000], every: 0.4 }],
      ['music: bright chiptune loop, 128 bpm', { kind: 'music', hz: [], bpm: 128 }],
      ['ratchet: clicks at 16 Hz on band-passed noise', { kind: 'ratchet', hz: [16], atRate: 16 }],
      ['Tone', { kind: 'tone', hz: [] }],
    ];
    for (const [hint, expected] of cases) assert.deepEqual(parseHint(hint), expected, hint);
    assert.equal(recipeName('kazoo: something new'), 'tone', 'an unknown kind still sounds');
  });
});
