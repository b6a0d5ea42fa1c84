// The game's sample adverts as a player meets them: a rewarded video that
// revives a crashed car when watched to its end, a skipped one that leaves
// the fail path, coins for a video, the banner strip from level 3, and a game
// that goes on when adverts do not fill or break off (the `ads` query setting).
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { readScript } from './script.mjs';
import { openGame, play, recordForLevelStartingWith, scripts, useBrowser } from './session.mjs';

useBrowser();

const SECOND = 60;
// The page's video and the wait before an interstitial may be closed (ads/AdvertScreen.ts).
const VIDEO_FRAMES = 5 * SECOND;
const INTERSTITIAL_FRAMES = 3 * SECOND;

const record = (values) => JSON.stringify({ version: 1, values });
// A weak shot on the ramp level: the car falls into the gap and the revive is
// offered; after the script's direct revive, a touch that stops the roll-back
// and a full pull over the gap.
const rampScript = join(scripts, 'revive_after_gap.txt');
const fallIntoGap = readScript(rampScript, { until: 'call' });
const afterRevive = (() => {
  const text = readFileSync(rampScript, 'utf8');
  const rest = text.slice(text.indexOf('\n', text.indexOf('\ncall ') + 1) + 1);
  const path = join(mkdtempSync(join(tmpdir(), 'pullback-')), 'after_revive.txt');
  writeFileSync(path, rest);
  return readScript(path);
})();

const advert = (game) => game.page.locator('#advert');
const click = (game, name) => game.page.locator(`[data-name="${name}"]`).first().click();

async function crashOnTheRamp(query) {
  const game = await openGame({ query, record: recordForLevelStartingWith('Chunk_Ramp') });
  await play(game, fallIntoGap.slice(0, 1));
  // Where the car stands on the road before any shot.
  game.road = (await game.car()).position;
  await play(game, fallIntoGap.slice(1));
  assert.ok(await game.visible('RevivePanel'), 'the revive is offered after the fall');
  assert.equal((await game.flags()).checkOver, true, 'the run is over for now');
  return game;
}

// The fail panel's way on: "Try again", past the interstitial a restart
// brings from level 3, back to Play. `interstitial`: 'closed' (shown, closed
// once its close button comes), 'breaks off' (shown, ends by itself) or 'none'.
async function restartAndPlay(game, what, interstitial) {
  assert.ok(await game.visible('RestartButton'), `${what}: the fail panel offers a restart`);
  await click(game, 'RestartButton');
  await game.advance(2);
  assert.equal(await advert(game).isVisible(), interstitial !== 'none', `${what}: an interstitial ${interstitial}`);
  if (interstitial !== 'none') {
    assert.equal(await advert(game).getAttribute('data-kind'), 'interstitial', what);
    const close = game.page.locator('[data-ad="close"]');
    assert.ok(!(await close.isVisible()), `${what}: the interstitial cannot be closed at once`);
    await game.advance(INTERSTITIAL_FRAMES);
    assert.equal(await advert(game).isVisible(), interstitial === 'closed', what);
    if (interstitial === 'closed') await close.click();
    await game.advance(1);
    assert.ok(!(await advert(game).isVisible()), `${what}: the interstitial is gone`);
  }
  await game.advance(SECOND);
  assert.ok(await game.visible('PlayButton'), `${what}: back on the start panel`);
  await click(game, 'PlayButton');
  await game.advance(2);
  assert.equal((await game.flags()).checkstart, true, `${what}: the next run plays`);
}

describe('the sample adverts', () => {
  test('a rewarded video watched to its end revives the car; closed early, the fail panel follows', async () => {
    for (const watched of [true, false]) {
      const what = watched ? 'watched' : 'skipped';
      const game = await crashOnTheRamp('test&clock=manual&seed=1');
      await click(game, 'ReviveButton');
      await game.advance(2);
      assert.ok(await advert(game).isVisible(), `${what}: the video shows`);
      assert.equal(await advert(game).getAttribute('data-kind'), 'rewarded');
      assert.match(await advert(game).textContent(), /Sample advert/);
      assert.match(await game.page.locator('.ad-reward').textContent(), /Watch to the end for: WATCH & GO ON/);
      assert.match(await game.page.locator('.ad-countdown').textContent(), /Reward in 5 s/);
      if (watched) {
        // The game stands still behind the video: its sound and its revive countdown wait too.
        await game.page.waitForFunction(() => window.__pullback.audio() === 'suspended');
        await game.advance(VIDEO_FRAMES - 2 * SECOND);
        assert.match(await game.page.locator('.ad-countdown').textContent(), /Reward in [1-3] s/);
        assert.ok(await game.visible('RevivePanel'), 'the revive is still on offer under the video');
        await game.advance(2 * SECOND);
        assert.ok(!(await advert(game).isVisible()), 'the video ends by itself');
        await game.page.waitForFunction(() => window.__pullback.audio() === 'running');
        await game.advance(30);
        const flags = await game.flags();
        assert.equal(flags.checkOver, false, 'the run is live again');
        assert.equal(flags.checkstart, true);
        const car = (await game.car()).position;
        assert.ok(Math.abs(car[1] - game.road[1]) < 0.05, `the car is back on the road (y ${car[1]}, road ${game.road[1]})`);
        assert.ok(!(await game.visible('RevivePanel')));
        assert.ok(!(await game.visible('FailPanel')));
        assert.ok(await game.visible('GamePanel'), 'the game panel takes touches again');
        // And it drives: a touch stops the roll-back, a full pull takes it on.
        await play(game, afterRevive);
        assert.ok((await game.car()).position[2] > car[2] + 50, 'the revived car is launched again');
      } else {
        await game.page.locator('[data-ad="close"]').click();
        await game.advance(1);
        assert.ok(!(await advert(game).isVisible()), 'the close button closes it at once');
        await game.advance(6 * SECOND);
        assert.equal((await game.flags()).checkOver, true, 'no revive for a skipped video');
        assert.ok(!(await game.visible('RevivePanel')), 'the countdown ran out');
        await restartAndPlay(game, what, 'closed');
      }
      assert.deepEqual(game.errors, [], what);
      await game.context.close();
    }
  });

  test('a video watched for coins pays 20 coins once', async () => {
    const game = await openGame({ record: record({ Tutorial: 1, level: 1, Coin: 35 }) });
    await play(game, fallIntoGap.slice(0, 1));
    await click(game, 'CoinVideoButton');
    await game.advance(2);
    assert.match(await game.page.locator('.ad-reward').textContent(), /Watch to the end for: \+20 COINS/);
    await game.advance(VIDEO_FRAMES + SECOND);
    assert.ok(!(await advert(game).isVisible()));
    assert.equal((await game.saved()).Coin, 55);
    assert.equal((await game.page.locator('[data-name="CoinText"]').textContent()).trim(), '55');
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('without fill, or with adverts that break off, the game goes on', async () => {
    const cases = [
      { ads: 'nofill', interstitial: 'none' },
      { ads: 'loadfail', interstitial: 'none' },
      { ads: 'showfail', interstitial: 'breaks off' },
    ];
    for (const { ads, interstitial } of cases) {
      const game = await crashOnTheRamp(`test&clock=manual&seed=1&ads=${ads}`);
      await click(game, 'ReviveButton');
      await game.advance(2 * SECOND);
      assert.ok(!(await advert(game).isVisible()), `${ads}: no advert stays on screen`);
      await game.advance(6 * SECOND);
      assert.equal((await game.flags()).checkOver, true, `${ads}: no revive`);
      await restartAndPlay(game, ads, interstitial);
      assert.deepEqual(game.errors, [], ads);
      await game.context.close();
    }
  });

  test('a banner strip at the bottom from level 3 while a banner is up', async () => {
    const cases = [
      { level: 1, ads: '', shown: false },
      { level: 3, ads: '', shown: true },
      { level: 3, ads: '&ads=banner:nofill', shown: false },
    ];
    for (const { level, ads, shown } of cases) {
      const what = `level ${level}${ads}`;
      const game = await openGame({
        query: `test&clock=manual&seed=1${ads}`,
        record: record({ Tutorial: 1, level }),
      });
      await game.advance(2 * SECOND);
      const banner = game.page.locator('#banner');
      assert.equal(await banner.isVisible(), shown, what);
      if (shown) {
        assert.match(await banner.textContent(), /Sample advert/);
        const strip = await banner.boundingBox();
        const stage = await game.page.locator('#stage').boundingBox();
        assert.ok(Math.abs(strip.y + strip.height - (stage.y + stage.height)) < 1, 'at the bottom of the screen');
        // The strip leaves the game playable.
        await click(game, 'PlayButton');
        await game.advance(2);
        assert.equal((await game.flags()).checkstart, true, what);
      }
      assert.deepEqual(game.errors, [], what);
      await game.context.close();
    }
  });
});
