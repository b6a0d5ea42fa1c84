// Starts the game: loads the module, restores the saved progress, boots, and
// runs a frame per animation frame while the page is visible.
import './styles.css';

import { loadSwitches, SoundBoard } from './audio/SoundBoard';
import { clips } from 'virtual:sound-registry';
import { parseAdSettings } from './ads/settings';
import { Bridge } from './bridge';
import { Game } from './game';
import { Haptics } from './phone/Haptics';
import { Switches } from './phone/Switches';
import { ProgressRecord } from './storage';
import { Stage } from './stage';
import { installTestHook } from './testHook';

// A long gap (a hidden tab, a slow phone) becomes at most this much game time.
const MAX_FRAME = 0.1;

function seedFrom(params: URLSearchParams): number {
  const given = Number(params.get('seed'));
  if (Number.isSafeInteger(given) && given >= 0 && params.has('seed')) return given;
  return Math.floor(Math.random() * 2 ** 31);
}

async function start(): Promise<void> {
  const params = new URLSearchParams(location.search);
  const testing = params.has('test');
  const manualClock = testing && params.get('clock') === 'manual';

  const stage = new Stage(document.getElementById('stage')!);
  const record = new ProgressRecord();
  const saved = record.load();
  record.askToPersist();

  const sound = new SoundBoard(loadSwitches(localStorage), { clips });
  const haptics = new Haptics();
  // Browsers let a page make sound only from a player's gesture: the first touch.
  const unlock = () => sound.unlock();
  for (const kind of ['pointerdown', 'touchend', 'keydown']) {
    window.addEventListener(kind, unlock, { capture: true, passive: true });
  }

  const bridge = await Bridge.load();
  bridge.create(seedFrom(params), saved);
  for (const [target, mode] of parseAdSettings(params.get('ads'))) bridge.configureAds(target, mode);
  const game = new Game(
    bridge,
    stage,
    record,
    document.getElementById('world') as HTMLCanvasElement,
    document.getElementById('ui')!,
    document.getElementById('stage')!,
    sound,
    haptics,
  );
  const switches = new Switches(sound, haptics);
  const uiRoot = document.getElementById('ui')!;
  game.rebuilt.push(() => switches.placeIn(uiRoot));
  switches.placeIn(uiRoot);
  if (!game.boot()) {
    throw new Error('the game content did not load');
  }
  document.getElementById('loading')?.remove();

  let last = -1;
  let handle = 0;
  let shown = false;
  const tick = (now: number) => {
    handle = requestAnimationFrame(tick);
    if (!manualClock) {
      const dt = last < 0 ? 1 / 60 : Math.min((now - last) / 1000, MAX_FRAME);
      last = now;
      if (dt > 0) game.frame(dt);
    }
    // The first frame a player sees and can touch (bench/web_budgets reads it).
    if (!shown) {
      shown = true;
      performance.mark('pullback-interactive');
    }
  };
  const run = () => {
    last = -1;
    handle = requestAnimationFrame(tick);
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      cancelAnimationFrame(handle);
      game.flush();
      sound.hold('hidden', true);
    } else {
      sound.hold('hidden', false);
      run();
    }
  });
  window.addEventListener('pagehide', () => game.flush());
  run();

  if (testing) installTestHook(game, manualClock);
  // After one visit the game starts without a network (see tools/sw-template.js).
  if (import.meta.env.PROD && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('./sw.js').catch((err) => console.warn('offline play is off:', err));
  }
}

start().catch((err) => {
  console.error('Pullback could not start:', err);
  const loading = document.getElementById('loading');
  if (loading) loading.textContent = 'Pullback could not start on this browser.';
});
