// One browser and one file server for a test file, and the game opened in
// a fresh profile, played with real pointer events between frames.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from './browser.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..', '..');
export const scripts = join(repo, 'tests', 'e2e', 'scripts');
const RECORD_KEY = 'pullback.progress';

let server;
let chromium;

// Call at the top of a test file: the browser and server live for its tests.
export function useBrowser() {
  before(async () => {
    server = await serve(join(here, '..', 'dist'));
    chromium = await launch();
  });
  after(async () => {
    await chromium?.close();
    await server?.close();
  });
}

// A fresh profile (empty localStorage, or `record` as the saved record) at a
// phone's size; every console error is kept. `options` go to the browser
// context (reduced motion, say); `setup` runs in the page before its scripts.
export async function openGame({
  query = 'test&clock=manual&seed=1',
  record,
  viewport = { width: 540, height: 960 },
  hasTouch = false,
  options = {},
  setup,
} = {}) {
  const context = await chromium.browser.newContext({ viewport, hasTouch, ...options });
  if (setup) await context.addInitScript(setup);
  if (record !== undefined) {
    // Written from another page of the same origin before the game ever runs.
    const writer = await context.newPage();
    await writer.goto(`${server.url}no-such-page`);
    await writer.evaluate(([key, text]) => localStorage.setItem(key, text), [RECORD_KEY, record]);
    await writer.close();
  }
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(e.message));
  const url = `${server.url}?${query}`;
  const load = async () => {
    await page.goto(url);
    await page.waitForFunction(() => window.__pullback?.ready === true, null, { timeout: 60_000 });
  };
  await load();
  const hook = (fn, arg) => page.evaluate(fn, arg);
  return {
    page,
    context,
    errors,
    reload: async () => {
      await page.reload();
      await page.waitForFunction(() => window.__pullback?.ready === true, null, { timeout: 60_000 });
    },
    advance: (frames) => hook((n) => window.__pullback.advance(n), frames),
    scene: () => hook(() => window.__pullback.scene()),
    car: () => hook(() => window.__pullback.car()),
    flags: () => hook(() => window.__pullback.runFlags()),
    saved: () => hook(() => window.__pullback.savedKeys()),
    client: (x, y) => hook(([a, b]) => window.__pullback.toClient(a, b), [x, y]),
    screenOf: (name) => hook((n) => window.__pullback.screenOf(n), name),
    pixel: (x, y) => hook(([a, b]) => window.__pullback.pixel(a, b), [x, y]),
    hook: (name, arg) => hook(([n, a]) => window.__pullback[n](a), [name, arg]),
    visible: (name) => page.locator(`[data-name="${name}"]`).first().isVisible(),
  };
}

// The saved record that makes the game open the level whose road starts with `chunk`.
export function recordForLevelStartingWith(chunk) {
  const scene = JSON.parse(readFileSync(join(repo, 'content', 'game.scene.json'), 'utf8'));
  const levels = scene.objects.find((o) => o.name === 'LevelManager').components[0].levels;
  const i = levels.findIndex((l) => l.levelChunks[0] === `$${chunk}`);
  assert.ok(i >= 0, `a game level starts with ${chunk}`);
  return JSON.stringify({ version: 1, values: { Tutorial: 1, level: i + 1 } });
}

// Plays script commands with real pointer events between frames.
export async function play(game, commands) {
  for (const c of commands) {
    switch (c.kind) {
      case 'frames':
        if (c.frames > 0) await game.advance(c.frames);
        break;
      case 'press': {
        const p = await game.client(c.x, c.y);
        await game.page.mouse.move(p.x, p.y);
        await game.page.mouse.down();
        break;
      }
      case 'move': {
        const p = await game.client(c.x, c.y);
        await game.page.mouse.move(p.x, p.y);
        break;
      }
      case 'release':
        await game.page.mouse.up();
        break;
      case 'click':
        await game.page.locator(`[data-name="${c.name}"]`).first().click();
        break;
      case 'tap': {
        const p = await game.screenOf(c.name);
        assert.ok(p, `${c.name} is not on the screen`);
        await game.page.mouse.click(p.x, p.y);
        break;
      }
    }
  }
}

