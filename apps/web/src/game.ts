// One running game on the page: the bridge, the world, the interface and the
// saved record, and what happens after each frame (events read, interface
// and world drawn, progress written when it changed).
import { AdScreenKind, AdvertScreen } from './ads/AdvertScreen';
import { SoundBoard } from './audio/SoundBoard';
import { Bridge, EVENT_FIELDS, EventKind, SHATTER_FIELDS } from './bridge';
import { Input } from './input';
import { Haptics } from './phone/Haptics';
import { ProgressRecord } from './storage';
import { Stage } from './stage';
import { Interface, type UiNode } from './ui';
import { WorldView } from './world';

export class Game {
  readonly world: WorldView;
  readonly ui: Interface;
  readonly input: Input;
  readonly adverts: AdvertScreen;
  private runBits = 0;
  private covered = false;
  // Told each time the interface was built again (the page's own elements go back in).
  readonly rebuilt: Array<() => void> = [];

  constructor(
    readonly bridge: Bridge,
    readonly stage: Stage,
    readonly record: ProgressRecord,
    canvas: HTMLCanvasElement,
    uiRoot: HTMLElement,
    advertRoot: HTMLElement,
    readonly sound: SoundBoard,
    readonly haptics: Haptics,
  ) {
    this.world = new WorldView(canvas);
    this.input = new Input(bridge, stage);
    this.ui = new Interface(uiRoot, {
      click: (node: UiNode) => {
        if (!this.ui.usable(node)) return;
        // A video asked for by this button pays what the button says.
        this.adverts.rewardName = (node.element.textContent ?? '').replace(/^[\s\u25b6\ufe0e\ufe0f]+/u, '').trim();
        this.bridge.click(node.index, node.generation);
      },
      touchArea: (element) => this.input.attach(element),
    });
    const fit = () => {
      this.world.resize(stage.element.clientWidth, stage.element.clientHeight);
      this.ui.fit(stage.scale);
    };
    stage.onResize(fit);
    fit();
    this.adverts = new AdvertScreen(advertRoot);
  }

  boot(): boolean {
    const ok = this.bridge.boot();
    this.afterFrame(0);
    return ok;
  }

  // `draw` false skips the drawing (a test running many frames at once).
  frame(dt: number, draw = true): void {
    this.bridge.frame(dt);
    this.afterFrame(dt, draw);
  }

  // Writes the record now (the page is being hidden or closed).
  flush(): void {
    this.input.releaseAll();
    this.bridge.flush();
    this.saveIfChanged();
  }

  private afterFrame(dt: number, draw = true): void {
    this.readEvents();
    this.ui.update(this.bridge);
    if (draw) this.world.draw(this.bridge, dt);
    this.saveIfChanged();
    this.feelRun();
    const m = this.bridge.m;
    const outcome = this.adverts.update(m._pb_ad_screen(), m._pb_ad_banner(), dt);
    // The game's sound stands still with the game behind a full-screen advert.
    const covered = this.adverts.showing !== AdScreenKind.None;
    if (covered !== this.covered) {
      this.covered = covered;
      this.sound.hold('advert', covered);
    }
    if (outcome !== null) {
      this.bridge.settleAdvert(outcome);
      this.afterFrame(0, draw);
    }
  }

  // A buzz when the run fails (a crash) and when it completes.
  private feelRun(): void {
    const bits = this.bridge.m._pb_run_flags();
    const rose = bits & ~this.runBits;
    this.runBits = bits;
    if (rose & 2) this.haptics.crash();
    if (rose & 4) this.haptics.finish();
  }

  private saveIfChanged(): void {
    const values = this.bridge.takeStoreChange();
    if (values !== null) this.record.save(values);
  }

  private readEvents(): void {
    const b = this.bridge;
    const n = b.eventCount();
    if (n === 0) return;
    const base = b.eventOffset();
    const r = b.i32;
    let rebuilt = false;
    for (let i = 0; i < n; i++) {
      const o = base + i * EVENT_FIELDS;
      switch (r[o] as EventKind) {
        case EventKind.Scene:
          this.world.sceneChanged();
          rebuilt = this.rebuildOnce(rebuilt);
          break;
        case EventKind.UiChanged:
          rebuilt = this.rebuildOnce(rebuilt);
          break;
        case EventKind.UiActive:
          this.ui.setActive(r[o + 1], r[o + 2], r[o + 3] === 1);
          break;
        case EventKind.Text:
          this.ui.setText(r[o + 1], r[o + 2], b.eventText(r[o + 4], r[o + 5]));
          break;
        case EventKind.Log: {
          const text = b.eventText(r[o + 4], r[o + 5]);
          // The game's own error lines (an advert that failed, say) are not page errors.
          if (r[o + 3] === 1) console.warn(`[game] ${text}`);
          else console.info(`[game] ${text}`);
          break;
        }
        case EventKind.Name:
          this.world.setName(r[o + 3], b.eventText(r[o + 4], r[o + 5]));
          break;
        case EventKind.Shatter:
          this.world.shatter(b.f32, b.shatterOffset() + r[o + 3] * SHATTER_FIELDS);
          break;
        case EventKind.Sound: {
          const name = b.eventText(r[o + 4], r[o + 5]);
          const key = `${r[o + 1]}:${r[o + 2]}:${name}`;
          const info = r[o + 3] === 1 ? b.soundInfo(r[o + 1], r[o + 2], r[o + 4], r[o + 5]) : null;
          if (info) this.sound.play({ key, ...info });
          else this.sound.stop(key);
          break;
        }
      }
    }
    b.clearEvents();
  }

  // The tree read after the events is the frame's final one; later events of the frame still apply.
  private rebuildOnce(done: boolean): boolean {
    if (!done) {
      this.input.forget();
      this.ui.rebuild(this.bridge);
      for (const listener of this.rebuilt) listener();
    }
    return true;
  }
}
