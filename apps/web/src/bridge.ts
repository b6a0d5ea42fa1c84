// The page's side of the C interface in apps/web/bridge. Everything the game
// tells the page is read through views over the module's memory; the views
// are made again only when the memory grows, so a steady frame allocates nothing.
import createPullback from '@pullback/module';

export interface PullbackModule {
  HEAPF32: Float32Array;
  HEAP32: Int32Array;
  UTF8ToString(ptr: number, maxBytes?: number): string;
  ccall(name: string, ret: string | null, args: string[], values: unknown[]): unknown;
  _pb_create(seed: number): void;
  _pb_boot(): number;
  _pb_frame(dt: number): void;
  _pb_pointer(kind: number, x: number, y: number): void;
  _pb_tap(x: number, y: number): void;
  _pb_click(index: number, generation: number): number;
  _pb_ad_showing(): number;
  _pb_ad_settle(outcome: number): number;
  _pb_ad_screen(): number;
  _pb_ad_banner(): number;
  _pb_ad_configure(target: number, mode: number): number;
  _pb_events(): number;
  _pb_event_count(): number;
  _pb_event_texts(): number;
  _pb_events_clear(): void;
  _pb_shatters(): number;
  _pb_view(): number;
  _pb_meshes(): number;
  _pb_mesh_count(): number;
  _pb_effects(): number;
  _pb_effect_count(): number;
  _pb_ui_tree(): number;
  _pb_ui_rebuilt(): number;
  _pb_ui_values(): number;
  _pb_ui_count(): number;
  _pb_store_take_change(): number;
  _pb_store_values(): number;
  _pb_flush(): void;
  _pb_scene_index(): number;
  _pb_run_flags(): number;
  _pb_car(): number;
  _pb_sound(index: number, generation: number, textOffset: number, textLength: number): number;
  _pb_sound_clip(): number;
  _pb_sound_synth(): number;
}

export interface SoundInfo {
  clip: { name: string; length: number; synth: string };
  volume: number;
  pitch: number;
  loop: boolean;
}

// Field counts of the records (see RenderState.h, UiModel.h, EventQueue.h).
export const VIEW_FIELDS = 17;
export const MESH_FIELDS = 19;
export const EFFECT_FIELDS = 10;
export const UI_FIELDS = 5;
export const EVENT_FIELDS = 6;
export const SHATTER_FIELDS = 15;

export enum EventKind {
  Scene = 1,
  UiActive = 2,
  Text = 3,
  Sound = 4,
  Log = 5,
  UiChanged = 6,
  Name = 7,
  Shatter = 8,
}

export enum PointerKind {
  Down = 0,
  Move = 1,
  Up = 2,
  Cancel = 3,
}

export enum UiFlag {
  ImageShown = 1,
  ButtonEnabled = 2,
  Interactable = 4,
  TextShown = 8,
}

export enum AdOutcome {
  Finish = 0,
  Skip = 1,
  Fail = 2,
}

// A number naming an engine object across frames (index and generation of its handle).
export function objectKey(index: number, generation: number): number {
  return index * 4294967296 + generation;
}

export class Bridge {
  readonly m: PullbackModule;
  f32: Float32Array;
  i32: Int32Array;

  private constructor(m: PullbackModule) {
    this.m = m;
    this.f32 = m.HEAPF32;
    this.i32 = m.HEAP32;
  }

  static async load(): Promise<Bridge> {
    const m = (await createPullback({
      print: (text: string) => console.info(text),
      printErr: (text: string) => console.warn(text),
    })) as PullbackModule;
    return new Bridge(m);
  }

  // Call after anything that may have grown the module's memory (a frame, boot).
  refreshViews(): void {
    if (this.f32 !== this.m.HEAPF32) {
      this.f32 = this.m.HEAPF32;
      this.i32 = this.m.HEAP32;
    }
  }

  create(seed: number, saved: Record<string, number>): void {
    this.m._pb_create(seed);
    for (const [key, value] of Object.entries(saved)) {
      this.m.ccall('pb_store_restore', null, ['string', 'number'], [key, value]);
    }
  }

  boot(): boolean {
    const ok = this.m._pb_boot() === 1;
    this.refreshViews();
    return ok;
  }

  frame(dt: number): void {
    this.m._pb_frame(dt);
    this.refreshViews();
  }

  pointer(kind: PointerKind, x: number, y: number): void {
    this.m._pb_pointer(kind, x, y);
  }
  tap(x: number, y: number): void {
    this.m._pb_tap(x, y);
  }
  click(index: number, generation: number): boolean {
    return this.m._pb_click(index, generation) === 1;
  }
  advertShowing(): boolean {
    return this.m._pb_ad_showing() === 1;
  }
  settleAdvert(outcome: AdOutcome): boolean {
    const ok = this.m._pb_ad_settle(outcome) === 1;
    this.refreshViews();
    return ok;
  }

  // How the simulated services behave from now on (see ads/settings.ts).
  configureAds(target: number, mode: number): boolean {
    return this.m._pb_ad_configure(target, mode) === 1;
  }

  // Float offsets (indices into f32) of the render state.
  viewOffset(): number {
    return this.m._pb_view() >> 2;
  }
  meshOffset(): number {
    return this.m._pb_meshes() >> 2;
  }
  meshCount(): number {
    return this.m._pb_mesh_count();
  }
  effectOffset(): number {
    return this.m._pb_effects() >> 2;
  }
  effectCount(): number {
    return this.m._pb_effect_count();
  }

  uiTree(): string {
    return this.m.UTF8ToString(this.m._pb_ui_tree());
  }
  uiRebuilt(): boolean {
    return this.m._pb_ui_rebuilt() === 1;
  }
  uiOffset(): number {
    return this.m._pb_ui_values() >> 2;
  }
  uiCount(): number {
    return this.m._pb_ui_count();
  }

  eventOffset(): number {
    return this.m._pb_events() >> 2;
  }
  eventCount(): number {
    return this.m._pb_event_count();
  }
  eventText(offset: number, length: number): string {
    return length === 0 ? '' : this.m.UTF8ToString(this.m._pb_event_texts() + offset, length);
  }
  // The player of a sound event (its object, and its name at that place in the texts), or null when it is gone.
  soundInfo(index: number, generation: number, textOffset: number, textLength: number): SoundInfo | null {
    const o = this.m._pb_sound(index, generation, textOffset, textLength) >> 2;
    const f = this.f32;
    if (f[o] !== 1) return null;
    return {
      clip: {
        name: this.m.UTF8ToString(this.m._pb_sound_clip()),
        length: f[o + 4],
        synth: this.m.UTF8ToString(this.m._pb_sound_synth()),
      },
      volume: f[o + 1],
      pitch: f[o + 2],
      loop: f[o + 3] === 1,
    };
  }
  shatterOffset(): number {
    return this.m._pb_shatters() >> 2;
  }
  clearEvents(): void {
    this.m._pb_events_clear();
  }

  // The saved values as JSON when the last frame changed them, else null.
  takeStoreChange(): string | null {
    return this.m._pb_store_take_change() === 1
      ? this.m.UTF8ToString(this.m._pb_store_values())
      : null;
  }
  flush(): void {
    this.m._pb_flush();
  }

  sceneIndex(): number {
    return this.m._pb_scene_index();
  }
  runFlags(): { checkstart: boolean; checkOver: boolean; checkComplete: boolean } {
    const bits = this.m._pb_run_flags();
    return { checkstart: (bits & 1) !== 0, checkOver: (bits & 2) !== 0, checkComplete: (bits & 4) !== 0 };
  }
  car(): { position: number[]; velocity: number[] } | null {
    const o = this.m._pb_car() >> 2;
    const f = this.f32;
    if (f[o] === 0) return null;
    return { position: [f[o + 1], f[o + 2], f[o + 3]], velocity: [f[o + 4], f[o + 5], f[o + 6]] };
  }
}
