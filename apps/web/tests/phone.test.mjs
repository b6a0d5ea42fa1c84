// The browser game as a phone player expects it: sound unlocked by the first
// touch, switches remembered, a buzz at the finish, less motion when asked,
// play with no network after one visit, icons to install it with, a strict
// content policy, and screenshots of the main screens kept for people to
// look at.
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { drawIcon } from '../tools/make-icons.mjs';
import { readScript } from './script.mjs';
import { openGame, play, scripts, useBrowser } from './session.mjs';

useBrowser();

const here = dirname(fileURLToPath(import.meta.url));
const shots = process.env.PULLBACK_ARTEFACTS ?? join(here, '..', '..', '..', 'build', 'artefacts', 'screenshots');
const firstLaunch = readScript(join(scripts, 'first_launch.txt'));
const tutorialFinish = readScript(join(scripts, 'tutorial_finish.txt'));

// Counts the page's vibrations instead of making them.
function recordBuzzes() {
  window.__buzzes = [];
  navigator.vibrate = (pattern) => {
    window.__buzzes.push(pattern);
    return true;
  };
}

// Keeps every content-policy refusal the page meets.
function recordViolations() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`);
  });
}

const switchText = (game, name) => game.page.locator(`[data-name="StartPanel"] [data-switch="${name}"]`).textContent();

describe('the browser game on a phone', () => {
  test('the first touch unlocks the sound; the music starts then, the clips are made while the page idles, and the run adds its sounds', async () => {
    const game = await openGame();
    await game.advance(72);
    assert.equal(await game.hook('audio'), 'locked', 'no sound before the player touches the game');
    assert.equal(await game.hook('voices'), 0);
    const { known } = await game.hook('soundClips');
    assert.ok(known >= 15, `the page knows ${known} clips of the content`);
    assert.deepEqual(await game.hook('soundClips'), { ready: 0, known, madeOnDemand: 0 }, 'nothing is made before the touch');

    await play(game, firstLaunch.slice(0, 1));
    await game.page.locator('[data-name="PlayButton"]').click();
    await game.page.waitForFunction(() => window.__pullback.audio() === 'running');
    assert.ok((await game.hook('voices')) >= 1, 'the music plays from the unlock');
    // The game stands still (manual clock): the page is idle, and makes the clips then.
    await game.page.waitForFunction(() => {
      const c = window.__pullback.soundClips();
      return c.ready === c.known;
    });
    const made = (await game.hook('soundClips')).madeOnDemand;
    assert.ok(made <= 1, `${made} clips made on demand: only the music, which plays from the touch itself`);

    await play(game, firstLaunch.slice(2, -1));
    await game.advance(30);
    assert.ok((await game.hook('voices')) >= 2, 'the car is heard over the music');
    assert.equal((await game.hook('soundClips')).madeOnDemand, made, "the run's first sounds found their clips made");
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the music, sound and vibration switches sit on the start panel and survive reloads', async () => {
    const game = await openGame({ setup: recordBuzzes });
    await game.advance(72);
    const names = await game.page.locator('[data-name="StartPanel"] [data-switch]').evaluateAll((l) => l.map((e) => e.dataset.switch));
    assert.deepEqual(names, ['music', 'sound', 'haptics']);
    for (const name of names) await game.page.locator(`[data-switch="${name}"]`).click();
    assert.deepEqual(await game.hook('switches'), { music: false, sound: false });

    const steps = [
      [[], { music: 'Music: off', sound: 'Sound: off', haptics: 'Vibration: off' }],
      [['music'], { music: 'Music: on', sound: 'Sound: off', haptics: 'Vibration: off' }],
      [['sound', 'haptics'], { music: 'Music: on', sound: 'Sound: on', haptics: 'Vibration: on' }],
    ];
    for (const [flip, expected] of steps) {
      for (const name of flip) await game.page.locator(`[data-switch="${name}"]`).click();
      await game.reload();
      await game.advance(72);
      for (const [name, text] of Object.entries(expected)) {
        assert.equal(await switchText(game, name), text, `after flipping ${flip}: ${name}`);
      }
    }
    assert.equal(await game.flags().then((f) => f.checkstart), false, 'a switch does not start the run');
    await game.page.locator('[data-name="PlayButton"]').click();
    await game.advance(2);
    assert.ok(!(await game.page.locator('[data-switch="music"]').isVisible()), 'the switches go with the start panel');
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the finish buzzes, unless vibration is switched off', async () => {
    for (const [what, off] of [
      ['vibration on', false],
      ['vibration off', true],
    ]) {
      const game = await openGame({ setup: recordBuzzes });
      if (off) {
        await game.advance(72);
        await game.page.locator('[data-switch="haptics"]').click();
        await game.reload();
      }
      await play(game, tutorialFinish);
      assert.equal((await game.flags()).checkComplete, true, `${what}: the tutorial is complete`);
      const buzzes = await game.page.evaluate(() => window.__buzzes.length);
      if (off) assert.equal(buzzes, 0, `${what}: no buzz`);
      else assert.ok(buzzes >= 1, `${what}: the finish buzzes`);
      await game.context.close();
    }
  });

  test('the world bends around the finish, and stays flat for a player who asked for less motion', async () => {
    for (const [motion, bent] of [
      ['no-preference', true],
      ['reduce', false],
    ]) {
      const game = await openGame({ options: { reducedMotion: motion } });
      await play(game, tutorialFinish);
      const bend = await game.hook('bend');
      assert.equal(bend > 0, bent, `${motion}: bend ${bend}`);
      await game.context.close();
    }
  });

  test('after one visit the game starts with no network', async () => {
    const game = await openGame();
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await game.context.setOffline(true);
    await game.reload();
    assert.equal(await game.page.evaluate(() => navigator.onLine), false, 'the page is offline');
    await game.advance(72);
    assert.equal(await game.scene(), 1);
    assert.ok(await game.visible('StartPanel'));
    await game.page.locator('[data-name="PlayButton"]').click();
    await game.advance(2);
    assert.equal((await game.flags()).checkstart, true, 'the game plays offline');
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the manifest installs the game with its icons, pictures of 192 and 512 pixels the browser draws', async () => {
    const game = await openGame();
    // The icons as drawn, before the build packs them: the shipped ones must show every pixel the same.
    const drawn = Object.fromEntries([192, 512].map((size) => [`${size}x${size}`, `data:image/png;base64,${drawIcon(size).toString('base64')}`]));
    const found = await game.page.evaluate(async (drawn) => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const pixels = async (src) => {
        const picture = new Image();
        picture.src = src;
        await picture.decode();
        const canvas = document.createElement('canvas');
        canvas.width = picture.naturalWidth;
        canvas.height = picture.naturalHeight;
        const g = canvas.getContext('2d');
        g.drawImage(picture, 0, 0);
        return { canvas, data: g.getImageData(0, 0, canvas.width, canvas.height).data };
      };
      const icons = [];
      for (const icon of manifest.icons) {
        const { canvas, data } = await pixels(new URL(icon.src, link.href).href);
        const at = (x, y) => [...data.slice(...[0, 4].map((k) => (Math.floor(y * canvas.height) * canvas.width + Math.floor(x * canvas.width)) * 4 + k))];
        const asDrawn = (await pixels(drawn[icon.sizes])).data;
        const changed = data.length === asDrawn.length ? data.filter((v, k) => v !== asDrawn[k]).length : -1;
        icons.push({ sizes: icon.sizes, type: icon.type, drawn: `${canvas.width}x${canvas.height}`, changed, sky: at(0.5, 0.05), car: at(0.5, 0.6), grass: at(0.02, 0.9) });
      }
      return { name: manifest.name, display: manifest.display, orientation: manifest.orientation, icons };
    }, drawn);
    assert.deepEqual([found.name, found.display, found.orientation], ['Pullback', 'standalone', 'portrait']);
    assert.deepEqual(found.icons.map((i) => i.sizes), ['192x192', '512x512']);
    const near = (got, want, what) => assert.ok(got.every((v, k) => Math.abs(v - want[k]) <= 3), `${what}: ${got}`);
    for (const icon of found.icons) {
      assert.equal(icon.type, 'image/png');
      assert.equal(icon.drawn, icon.sizes, 'drawn at the size the manifest names');
      assert.equal(icon.changed, 0, `${icon.sizes}: every pixel as drawn`);
      near(icon.sky, [94, 172, 250, 255], `${icon.sizes} sky`);
      near(icon.car, [230, 52, 60, 255], `${icon.sizes} car`);
      near(icon.grass, [96, 196, 96, 255], `${icon.sizes} grass`);
    }
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the content policy is in force, nothing comes from another origin and the console stays clean', async () => {
    const game = await openGame({ setup: recordViolations });
    await play(game, tutorialFinish);
    assert.ok(await game.visible('CompletePanel'));
    const { origins, violations } = await game.page.evaluate(() => ({
      origins: [...new Set(performance.getEntriesByType('resource').map((e) => new URL(e.name).origin))],
      violations: window.__violations.slice(),
    }));
    assert.deepEqual(violations, [], 'the game itself keeps to the policy');
    const own = new URL(game.page.url()).origin;
    assert.deepEqual(origins.filter((o) => o !== own), [], 'every file is the game’s own');

    // Code the game did not ship is refused: an inline script and a script from elsewhere.
    const ran = await game.page.evaluate(async () => {
      window.__ran = [];
      const inline = document.createElement('script');
      inline.textContent = 'window.__ran.push("inline")';
      document.head.append(inline);
      const foreign = document.createElement('script');
      foreign.src = 'https://example.com/x.js';
      document.head.append(foreign);
      await new Promise((done) => setTimeout(done, 50));
      return { ran: window.__ran, refused: window.__violations.map((v) => v.split(' ')[0]) };
    });
    assert.deepEqual(ran.ran, []);
    assert.ok(ran.refused.filter((d) => d.startsWith('script-src')).length >= 2, `refused: ${ran.refused}`);
    // Only the refusals just provoked reached the console.
    assert.ok(game.errors.every((e) => /Content Security Policy/.test(e)), JSON.stringify(game.errors));
    await game.context.close();
  });

  test('screenshots of the start panel, a run and the complete panel', async () => {
    mkdirSync(shots, { recursive: true });
    const shoot = async (game, name) => {
      await game.advance(1);
      const path = join(shots, `${name}.png`);
      await game.page.screenshot({ path });
      assert.ok(statSync(path).size > 5000, `${name}.png has a picture in it`);
    };
    const run = await openGame();
    await run.advance(72);
    await shoot(run, 'start-panel');
    await play(run, firstLaunch.slice(1, -1));
    await run.advance(50);
    await shoot(run, 'run');
    await run.context.close();

    const done = await openGame();
    await play(done, tutorialFinish);
    assert.ok(await done.visible('CompletePanel'));
    await shoot(done, 'complete-panel');
    await done.context.close();
  });
});
