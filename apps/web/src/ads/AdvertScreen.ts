// The simulated advert services presented as the game's own sample adverts:
// a strip at the bottom while a banner is up, a full-screen interstitial whose
// close button comes after a short wait, and a rewarded video that counts
// down, names its reward and may be closed early (a skip). Time is counted in
// the page's frames, so a hidden page pauses the advert with the game.
import { AdOutcome } from '../bridge';

export enum AdScreenKind {
  None = 0,
  Interstitial = 1,
  RewardedVideo = 2,
  Placement = 3,
}

// Seconds before an interstitial may be closed, and the length of a video.
export const INTERSTITIAL_WAIT = 3;
export const VIDEO_LENGTH = 5;

const byId = <T extends HTMLElement>(root: HTMLElement, selector: string) => root.querySelector<T>(selector)!;

export class AdvertScreen {
  private readonly banner: HTMLElement;
  private readonly panel: HTMLElement;
  private readonly title: HTMLElement;
  private readonly reward: HTMLElement;
  private readonly countdown: HTMLElement;
  private readonly close: HTMLButtonElement;
  private kind = AdScreenKind.None;
  private bannerShown = -1;
  private elapsed = 0;
  private shownSecond = -1;
  private closeAsked = false;
  // What the player was promised for watching: the label of the button that asked.
  rewardName = '';

  constructor(root: HTMLElement) {
    this.banner = byId(root, '#banner');
    this.panel = byId(root, '#advert');
    this.title = byId(this.panel, '.ad-title');
    this.reward = byId(this.panel, '.ad-reward');
    this.countdown = byId(this.panel, '.ad-countdown');
    this.close = byId<HTMLButtonElement>(this.panel, '[data-ad="close"]');
    this.close.addEventListener('click', () => {
      this.closeAsked = true;
    });
  }

  get showing(): AdScreenKind {
    return this.kind;
  }

  // Called after every frame with what the services show now; returns how
  // the advert on screen ends this frame, if it does.
  update(kind: AdScreenKind, banner: number, dt: number): AdOutcome | null {
    if (banner !== this.bannerShown) {
      this.bannerShown = banner;
      this.banner.hidden = banner === 0;
      this.banner.classList.toggle('top', banner === 2);
    }
    if (kind !== this.kind) this.open(kind);
    if (kind === AdScreenKind.None) return null;
    this.elapsed += dt;
    const video = kind !== AdScreenKind.Interstitial;
    if (this.closeAsked) {
      this.closeAsked = false;
      // Closing a video before its end gives up the reward.
      return video && this.elapsed < VIDEO_LENGTH ? AdOutcome.Skip : AdOutcome.Finish;
    }
    if (video) {
      if (this.elapsed >= VIDEO_LENGTH) return AdOutcome.Finish;
      const left = Math.ceil(VIDEO_LENGTH - this.elapsed);
      if (left !== this.shownSecond) {
        this.shownSecond = left;
        this.countdown.textContent = `Reward in ${left} s`;
      }
    } else if (this.close.hidden && this.elapsed >= INTERSTITIAL_WAIT) {
      this.close.hidden = false;
    }
    return null;
  }

  private open(kind: AdScreenKind): void {
    this.kind = kind;
    this.elapsed = 0;
    this.shownSecond = -1;
    this.closeAsked = false;
    this.panel.hidden = kind === AdScreenKind.None;
    if (kind === AdScreenKind.None) return;
    const video = kind !== AdScreenKind.Interstitial;
    this.panel.dataset.kind = video ? 'rewarded' : 'interstitial';
    this.title.textContent = video ? 'Pullback Turbo Garage — sample video' : 'Pullback Turbo Garage — sample advert';
    this.reward.hidden = !video;
    this.reward.textContent = `Watch to the end for: ${this.rewardName || 'your reward'}`;
    this.countdown.hidden = !video;
    this.countdown.textContent = '';
    this.close.hidden = !video;
    this.close.textContent = video ? 'Close (no reward)' : 'Close';
  }
}
