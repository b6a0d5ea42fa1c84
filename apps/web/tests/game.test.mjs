// The browser game as a player meets it: Debian's chromium (headless, WebGL
// through SwiftShader) on the built page, driven by real pointer events. The
// page's test hook (?test) reports the scene, the run flags, the car and the
// saved record; with clock=manual the game only moves when a test advances
// it, so scripted timing is exact and no result depends on the machine's speed.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { join } from 'node:path';

import { readScript } from './script.mjs';
import { openGame, play, recordForLevelStartingWith, scripts, useBrowser } from './session.mjs';

useBrowser();
describe('the browser game', () => {
  test('boots to the start panel, plays, launches the car and draws the road', async () => {
    const game = await openGame();
    await game.advance(72);
    assert.equal(await game.scene(), 1, 'a fresh launch goes to the tutorial');
    assert.ok(await game.visible('StartPanel'), 'the start panel shows');
    assert.ok(!(await game.visible('GamePanel')), 'the game panel waits for Play');

    await game.page.locator('[data-name="PlayButton"]').click();
    await game.advance(12);
    assert.equal((await game.flags()).checkstart, true, 'Play makes the run live');
    assert.ok(await game.visible('GamePanel'));
    assert.ok(!(await game.visible('StartPanel')));

    const before = (await game.car()).position[2];
    await play(game, readScript(join(scripts, 'first_launch.txt')).slice(3));
    const car = await game.car();
    assert.ok(car.position[2] - before > 100, `the car went ${car.position[2] - before} down the road`);

    // The road under the car: a grey, neither the sky nor black.
    const p = await game.client(540, 250);
    const [r, g, b] = await game.pixel(p.x, p.y);
    assert.ok(Math.abs(r - g) < 30 && Math.abs(g - b) < 30, `road pixel ${[r, g, b]} is grey`);
    assert.ok(r > 30 && r < 200, `road pixel ${[r, g, b]} is neither black nor white`);
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('the tutorial played by pointer to the level chest shows the complete panel, and a reload keeps it done', async () => {
    const game = await openGame();
    await play(game, readScript(join(scripts, 'tutorial_finish.txt')));
    assert.ok(await game.visible('CompletePanel'), 'the complete panel shows after the chest is tapped');
    assert.equal((await game.flags()).checkComplete, true);
    const saved = await game.saved();
    assert.equal(saved?.Tutorial, 1, 'the finished tutorial is saved');

    await game.reload();
    assert.equal((await game.saved())?.Tutorial, 1, 'the record survives the reload');
    await game.advance(72);
    assert.equal(await game.scene(), 2, 'the next launch opens the game scene');
    assert.ok(await game.visible('StartPanel'));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('a record that cannot be read is set aside and the game still boots', async () => {
    const cases = [
      ['not JSON', '{"version":1,"values":{"Tutorial":'],
      ['another version', '{"version":99,"values":{"Tutorial":1}}'],
      ['a value that is not a whole number', '{"version":1,"values":{"Tutorial":"one"}}'],
    ];
    for (const [what, record] of cases) {
      const game = await openGame({ record });
      const aside = await game.page.evaluate(() =>
        Object.keys(localStorage)
          .filter((k) => k.startsWith('pullback.progress.unreadable.'))
          .map((k) => localStorage.getItem(k)),
      );
      assert.deepEqual(aside, [record], `${what}: the record is kept aside unchanged`);
      assert.equal(game.errors.length, 1, `${what}: one console error, not ${JSON.stringify(game.errors)}`);
      assert.match(game.errors[0], /saved progress could not be read/);
      await game.advance(72);
      assert.equal(await game.scene(), 1, `${what}: the game starts fresh in the tutorial`);
      assert.equal((await game.saved())?.Tutorial, 0, `${what}: a fresh record is written`);
      await game.context.close();
    }
  });

  test('a touch drag that the browser cancels still lets the car go', async () => {
    const game = await openGame({ hasTouch: true });
    await game.advance(72);
    await game.page.locator('[data-name="PlayButton"]').tap();
    await game.advance(12);
    const cdp = await game.context.newCDPSession(game.page);
    const touch = async (type, y) => {
      const p = await game.client(540, y);
      await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchCancel' ? [] : [{ x: p.x, y: p.y }] });
    };
    const before = (await game.car()).position[2];
    await touch('touchStart', 1500);
    await game.advance(1);
    for (let y = 1480; y >= 1100; y -= 20) {
      await touch('touchMove', y);
      await game.advance(1);
    }
    await touch('touchCancel');
    await game.advance(180);
    const car = await game.car();
    assert.ok(car.position[2] - before > 100, `the car went ${car.position[2] - before} down the road`);
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('a wide window shows the whole portrait screen in the middle, with bars', async () => {
    const game = await openGame({ viewport: { width: 1280, height: 720 } });
    await game.advance(72);
    const stage = await game.page.locator('#stage').boundingBox();
    assert.equal(Math.round(stage.height), 720);
    assert.equal(Math.round(stage.width), 405);
    assert.equal(Math.round(stage.x), Math.floor((1280 - 405) / 2));
    const play = await game.page.locator('[data-name="PlayButton"]').boundingBox();
    assert.ok(play.x >= stage.x && play.x + play.width <= stage.x + stage.width, 'the button sits inside the screen');
    // 500 x 180 reference pixels at this scale.
    assert.ok(Math.abs(play.width - 500 * (720 / 1920)) < 1, `button width ${play.width}`);
    await game.page.locator('[data-name="PlayButton"]').click();
    await game.advance(2);
    assert.equal((await game.flags()).checkstart, true, 'a click on the scaled button plays');
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('a crash brings the revive panel with its countdown running down, and no thanks the fail panel', async () => {
    const game = await openGame({ record: recordForLevelStartingWith('Chunk_Boulevard') });
    await play(game, readScript(join(scripts, 'traffic_revive.txt'), { until: 'call' }));
    assert.equal(await game.scene(), 2);
    assert.equal((await game.flags()).checkOver, true, 'the crossing car ended the run');
    assert.ok(await game.visible('RevivePanel'));
    const countdown = game.page.locator('[data-path="Canvas/RevivePanel/ReviveButton/Countdown"]');
    const fillNow = async () => Number(await countdown.evaluate((e) => e.style.getPropertyValue('--fill')));
    const first = await fillNow();
    await game.advance(60);
    const later = await fillNow();
    assert.ok(first > 0 && first < 1, `the radial fill ${first} is part way`);
    assert.ok(later < first - 0.1, `the countdown runs down: ${first} then ${later}`);
    assert.ok(await countdown.evaluate((e) => e.classList.contains('radial')));
    await game.page.locator('[data-path="Canvas/RevivePanel/NoThanksButton"]').click();
    await game.advance(30);
    assert.ok(await game.visible('FailPanel'), 'declining the revive shows the fail panel');
    assert.ok(!(await game.visible('RevivePanel')));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('a running clock: the page plays on animation frames', async () => {
    const game = await openGame({ query: 'test&seed=1' });
    await game.page.waitForFunction(() => window.__pullback.scene() === 1, null, { timeout: 30_000 });
    assert.ok(await game.visible('StartPanel'));
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });
});
