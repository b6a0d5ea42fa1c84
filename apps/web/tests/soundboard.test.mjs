// The sound board with a stand-in for Web Audio and idle moments handed out
// by the test: clips are made ahead only once the sound is unlocked, a slice
// at a time, until every clip of the content is ready; a sound asked for
// before its clip is ready is made there and then and plays at once.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { SoundBoard } from '../src/audio/SoundBoard.ts';
import { contentSounds } from '../tools/sound-registry.mjs';

const content = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'content');
const clips = contentSounds(content);

class FakeParam {
  value = 1;
  setValueAtTime(v) {
    this.value = v;
  }
}
class FakeNode {
  connect() {}
  disconnect() {}
}
class FakeContext {
  sampleRate = 48000;
  currentTime = 0;
  state = 'running';
  destination = new FakeNode();
  started = [];
  createGain() {
    return Object.assign(new FakeNode(), { gain: new FakeParam() });
  }
  createBuffer(channels, length, rate) {
    return { channels, length, sampleRate: rate, copyToChannel() {} };
  }
  createBufferSource() {
    const ctx = this;
    return Object.assign(new FakeNode(), {
      buffer: null,
      loop: false,
      playbackRate: new FakeParam(),
      start() {
        ctx.started.push(this);
      },
      stop() {},
    });
  }
  suspend() {
    this.state = 'suspended';
  }
  resume() {
    this.state = 'running';
  }
}

// Idle moments on call: each lets `slices` checks of the time left pass.
function manualIdle() {
  const waiting = [];
  return {
    idle: (work) => waiting.push(work),
    get pending() {
      return waiting.length;
    },
    give(slices, didTimeout = false) {
      const work = waiting.shift();
      let left = slices;
      work({ timeRemaining: () => (left-- > 0 ? 10 : 0), didTimeout });
    },
  };
}

function board() {
  const idle = manualIdle();
  const ctx = new FakeContext();
  const sound = new SoundBoard({ music: true, sound: true }, { clips, idle: idle.idle, makeContext: () => ctx });
  return { sound, idle, ctx };
}

const change = (name, key = name) => {
  const { clip, loop } = clips.find((c) => c.clip.name === name);
  return { key, clip, volume: 0.5, pitch: 1.25, loop };
};

describe('clips made ahead of their first play', () => {
  test('nothing is made before the unlock; after it idle moments make every clip, none in a play', () => {
    const { sound, idle, ctx } = board();
    assert.equal(idle.pending, 0, 'no work before the player touches the game');
    assert.deepEqual(sound.clipCounts, { ready: 0, known: clips.length, madeOnDemand: 0 });
    sound.unlock();
    let moments = 0;
    while (idle.pending > 0) {
      idle.give(3);
      ++moments;
      assert.ok(moments < 10_000, 'the idle work never ends');
    }
    assert.ok(moments > clips.length, `${moments} idle moments: the work was not spread`);
    assert.deepEqual(sound.clipCounts, { ready: clips.length, known: clips.length, madeOnDemand: 0 });
    for (const { clip } of clips) sound.play(change(clip.name));
    assert.equal(sound.clipCounts.madeOnDemand, 0, 'every first play found its clip ready');
    assert.equal(ctx.started.length, clips.length);
    const boost = ctx.started[clips.findIndex((c) => c.clip.name === 'sfx_boost')];
    assert.equal(boost.buffer.sampleRate, 48000);
    assert.equal(boost.playbackRate.value, 1.25);
    const music = ctx.started[clips.findIndex((c) => c.clip.name === 'music_bg')];
    assert.ok(music.loop && music.buffer.sampleRate === 22050);
  });

  test('a sound asked for sooner is made in its play, once, and plays at once', () => {
    const cases = [
      ['before any idle moment', 0],
      ['while its clip is half made', 'half'],
    ];
    for (const [what, before] of cases) {
      const { sound, idle, ctx } = board();
      sound.unlock();
      const first = clips[0].clip.name;
      if (before === 'half') idle.give(2);
      sound.play(change(first, 'a'));
      assert.equal(ctx.started.length, 1, `${what}: the sound plays in the same call`);
      assert.equal(sound.clipCounts.madeOnDemand, 1, what);
      assert.equal(ctx.started[0].buffer.length > 0, true, what);
      sound.play(change(first, 'b'));
      assert.equal(sound.clipCounts.madeOnDemand, 1, `${what}: a clip is made once`);
      assert.equal(ctx.started[1].buffer, ctx.started[0].buffer, what);
      while (idle.pending > 0) idle.give(50);
      assert.equal(sound.clipCounts.ready, clips.length, `${what}: the idle work still makes the rest`);
      assert.equal(sound.clipCounts.madeOnDemand, 1, what);
    }
  });

  test('a page with no idle moment still gets its clips made, a slice each time it waited too long', () => {
    const { sound, idle } = board();
    sound.unlock();
    let callbacks = 0;
    while (idle.pending > 0 && callbacks < 100_000) {
      idle.give(0, true);
      ++callbacks;
    }
    assert.equal(sound.clipCounts.ready, clips.length);
    assert.ok(callbacks > clips.length, `${callbacks} callbacks`);
  });

  test('a looping sound wanted before the unlock starts at the unlock', () => {
    const { sound, ctx } = board();
    sound.play(change('music_bg', 'Bg'));
    assert.equal(ctx.started.length, 0);
    sound.unlock();
    assert.equal(ctx.started.length, 1);
    assert.equal(sound.voiceCount, 1);
  });
});
