// The game's screen: the 1080 x 1920 reference screen fitted into the window,
// with bars where the window's shape differs (wide screens, tall phones).
// Reference pixels have y up, as the engine counts them.
export const REF_WIDTH = 1080;
export const REF_HEIGHT = 1920;

export class Stage {
  readonly element: HTMLElement;
  // Client pixels per reference pixel, and the stage's top-left corner in client pixels.
  scale = 1;
  left = 0;
  top = 0;
  private listeners: Array<() => void> = [];
  // Reads the notch and home-bar insets the page is drawn under (viewport-fit=cover).
  private readonly safeArea: HTMLElement;

  constructor(element: HTMLElement) {
    this.element = element;
    this.safeArea = document.createElement('div');
    this.safeArea.className = 'safe-area-probe';
    document.body.append(this.safeArea);
    const fit = () => this.fit();
    window.addEventListener('resize', fit);
    window.visualViewport?.addEventListener('resize', fit);
    this.fit();
  }

  onResize(listener: () => void): void {
    this.listeners.push(listener);
  }

  private fit(): void {
    // The stage keeps out of the insets; the bars around it may run under them.
    const inset = getComputedStyle(this.safeArea);
    const top = parseFloat(inset.paddingTop) || 0;
    const right = parseFloat(inset.paddingRight) || 0;
    const bottom = parseFloat(inset.paddingBottom) || 0;
    const left = parseFloat(inset.paddingLeft) || 0;
    const w = Math.max(1, window.innerWidth - left - right);
    const h = Math.max(1, window.innerHeight - top - bottom);
    this.scale = Math.min(w / REF_WIDTH, h / REF_HEIGHT);
    const width = REF_WIDTH * this.scale;
    const height = REF_HEIGHT * this.scale;
    this.left = Math.floor(left + (w - width) / 2);
    this.top = Math.floor(top + (h - height) / 2);
    const s = this.element.style;
    s.left = `${this.left}px`;
    s.top = `${this.top}px`;
    s.width = `${width}px`;
    s.height = `${height}px`;
    for (const l of this.listeners) l();
  }

  // Client pixels to reference pixels (y up); the result is written into `out`.
  toReference(clientX: number, clientY: number, out: { x: number; y: number }): void {
    out.x = (clientX - this.left) / this.scale;
    out.y = REF_HEIGHT - (clientY - this.top) / this.scale;
  }

  toClient(x: number, y: number): { x: number; y: number } {
    return { x: this.left + x * this.scale, y: this.top + (REF_HEIGHT - y) * this.scale };
  }
}
