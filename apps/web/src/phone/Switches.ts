// The player's switches for music, sounds and vibration, shown on the start
// panel. The engine's interface knows nothing of them: they belong to the
// page, so they are set into the start panel's element each time the
// interface is built again, and follow its showing and hiding.
import { type AudioSwitches, saveSwitches, type SoundBoard } from '../audio/SoundBoard';
import type { Haptics } from './Haptics';

type SwitchName = 'music' | 'sound' | 'haptics';

const LABELS: Record<SwitchName, string> = { music: 'Music', sound: 'Sound', haptics: 'Vibration' };

export class Switches {
  readonly element: HTMLElement;
  private readonly buttons = new Map<SwitchName, HTMLButtonElement>();

  constructor(
    private readonly sound: SoundBoard,
    private readonly haptics: Haptics,
    private readonly storage: Storage | undefined = globalThis.localStorage,
  ) {
    this.element = document.createElement('div');
    this.element.className = 'switches';
    const names: SwitchName[] = ['music', 'sound'];
    if (haptics.supported) names.push('haptics');
    for (const name of names) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'switch';
      button.dataset.switch = name;
      // A press here is the player's, not the road's.
      button.addEventListener('pointerdown', (e) => e.stopPropagation());
      button.addEventListener('click', (e) => {
        e.stopPropagation();
        this.toggle(name);
      });
      this.buttons.set(name, button);
      this.element.append(button);
    }
    this.show();
  }

  // Puts the switches into the start panel, if the interface has one now.
  placeIn(root: HTMLElement): void {
    const panel = root.querySelector<HTMLElement>('[data-name="StartPanel"]');
    if (panel && this.element.parentElement !== panel) panel.append(this.element);
  }

  private on(name: SwitchName): boolean {
    return name === 'haptics' ? this.haptics.enabled : this.sound.switches[name];
  }

  private toggle(name: SwitchName): void {
    if (name === 'haptics') {
      this.haptics.set(!this.haptics.enabled);
    } else {
      const next: AudioSwitches = { ...this.sound.switches, [name]: !this.sound.switches[name] };
      this.sound.setSwitches(next);
      saveSwitches(this.storage, next);
    }
    this.show();
  }

  private show(): void {
    for (const [name, button] of this.buttons) {
      const on = this.on(name);
      button.textContent = `${LABELS[name]}: ${on ? 'on' : 'off'}`;
      button.setAttribute('aria-pressed', on ? 'true' : 'false');
    }
  }
}
