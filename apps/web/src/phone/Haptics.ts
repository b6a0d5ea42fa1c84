// A short buzz on a crash and at the finish, where the browser can vibrate;
// the player's off switch is remembered across launches.
const HAPTICS_KEY = 'pullback.haptics.v1';

export class Haptics {
  enabled: boolean;

  constructor(private readonly storage: Storage | undefined = globalThis.localStorage) {
    let stored: string | null = null;
    try {
      stored = storage?.getItem(HAPTICS_KEY) ?? null;
    } catch {
      // Storage denied: vibrate by default.
    }
    this.enabled = stored !== 'off';
  }

  get supported(): boolean {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function';
  }

  set(on: boolean): void {
    this.enabled = on;
    try {
      this.storage?.setItem(HAPTICS_KEY, on ? 'on' : 'off');
    } catch {
      // The switch still holds for this launch.
    }
  }

  crash(): void {
    this.buzz(60);
  }

  finish(): void {
    this.buzz([40, 60, 40]);
  }

  private buzz(pattern: number | number[]): void {
    if (this.enabled && this.supported) navigator.vibrate(pattern);
  }
}
