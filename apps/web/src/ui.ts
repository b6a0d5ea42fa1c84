// The interface as DOM elements, one per engine interface object, nested as
// the objects are (each under its nearest laid-out ancestor) and placed by
// its rectangle on the reference screen. The whole layer is scaled into the
// stage. The tree is read again after a scene load or when interface objects
// come or go; in between, shown/hidden and text changes arrive as events and
// the few values that move without one (fill, slider, button switches) are
// compared with the last frame's and written only when they change.
import { Bridge, UI_FIELDS, UiFlag, objectKey } from './bridge';
import { REF_HEIGHT, REF_WIDTH } from './stage';

interface NodeDescription {
  id: [number, number];
  parent: number;
  name: string;
  path: string;
  rect: number[];
  style: string;
  active: boolean;
  text?: { text: string; fontSize: number };
  image?: { sprite: string; color: number[] };
  button?: boolean;
  slider?: boolean;
  touch?: boolean;
}

export interface UiNode {
  index: number;
  generation: number;
  name: string;
  element: HTMLElement;
  label: HTMLElement | null;
  fill: HTMLElement | null;
  isButton: boolean;
  isTouch: boolean;
  // Last written per-frame values, to skip unchanged ones.
  flags: number;
  fillAmount: number;
  sliderRatio: number;
}

export interface UiHandlers {
  click(node: UiNode): void;
  touchArea(element: HTMLElement): void;
}

function cssColor(c: number[] | undefined): string {
  if (!c) return '';
  const [r, g, b, a = 1] = c;
  return `rgba(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)}, ${a})`;
}

function cssClass(word: string): string {
  return word.replace(/[^A-Za-z0-9_-]/g, '_');
}

export class Interface {
  readonly root: HTMLElement;
  private nodes: UiNode[] = [];
  private readonly byKey = new Map<number, UiNode>();

  constructor(root: HTMLElement, private readonly handlers: UiHandlers) {
    this.root = root;
    root.style.width = `${REF_WIDTH}px`;
    root.style.height = `${REF_HEIGHT}px`;
  }

  fit(scale: number): void {
    this.root.style.transform = `scale(${scale})`;
  }

  nodeNamed(name: string): UiNode | undefined {
    return this.nodes.find((n) => n.name === name);
  }

  rebuild(bridge: Bridge): void {
    const list = JSON.parse(bridge.uiTree()) as Array<NodeDescription | null>;
    this.root.replaceChildren();
    this.byKey.clear();
    this.nodes = [];
    const elements: HTMLElement[] = [];
    list.forEach((d, i) => {
      const element = document.createElement('div');
      elements.push(element);
      if (d === null) {
        this.nodes.push(this.placeholder(element));
        return;
      }
      const [x, y, w, h] = d.rect;
      const parent = d.parent >= 0 ? list[d.parent] : null;
      // Reference rectangles are absolute with y up; CSS wants offsets from the parent's top-left.
      const left = parent ? x - parent.rect[0] : x;
      const top = parent ? parent.rect[1] + parent.rect[3] - (y + h) : REF_HEIGHT - (y + h);
      element.className = `ui style-${cssClass(d.style)}`;
      element.dataset.name = d.name;
      element.dataset.path = d.path;
      const s = element.style;
      s.left = `${left}px`;
      s.top = `${top}px`;
      s.width = `${w}px`;
      s.height = `${h}px`;
      if (!d.active) element.hidden = true;

      let fill: HTMLElement | null = null;
      if (d.image) {
        element.classList.add('ui-image', `sprite-${cssClass(d.image.sprite)}`);
        element.style.setProperty('--tint', cssColor(d.image.color));
      }
      if (d.slider) {
        element.classList.add('ui-slider');
        fill = document.createElement('div');
        fill.className = 'ui-slider-fill';
        element.append(fill);
      }
      let label: HTMLElement | null = null;
      if (d.text) {
        label = document.createElement('span');
        label.className = 'ui-text';
        label.textContent = d.text.text;
        label.style.fontSize = `${d.text.fontSize}px`;
        element.append(label);
      }
      const node: UiNode = {
        index: d.id[0],
        generation: d.id[1],
        name: d.name,
        element,
        label,
        fill,
        isButton: d.button === true,
        isTouch: d.touch === true,
        flags: -1,
        fillAmount: -1,
        sliderRatio: -1,
      };
      if (node.isButton) {
        element.classList.add('ui-button');
        element.setAttribute('role', 'button');
        element.addEventListener('click', () => this.handlers.click(node));
      }
      if (node.isTouch) {
        element.classList.add('ui-touch');
        this.handlers.touchArea(element);
      }
      this.nodes.push(node);
      this.byKey.set(objectKey(node.index, node.generation), node);
      (d.parent >= 0 && d.parent < i ? elements[d.parent] : this.root).append(element);
    });
  }

  private placeholder(element: HTMLElement): UiNode {
    return { index: -1, generation: -1, name: '', element, label: null, fill: null, isButton: false, isTouch: false, flags: -1, fillAmount: -1, sliderRatio: -1 };
  }

  setActive(index: number, generation: number, active: boolean): void {
    const node = this.byKey.get(objectKey(index, generation));
    if (node) node.element.hidden = !active;
  }

  setText(index: number, generation: number, text: string): void {
    const node = this.byKey.get(objectKey(index, generation));
    if (node?.label) node.label.textContent = text;
  }

  // The values that change without events, written only when they differ.
  update(bridge: Bridge): void {
    const f = bridge.f32;
    const base = bridge.uiOffset();
    const n = Math.min(bridge.uiCount(), this.nodes.length);
    for (let i = 0; i < n; i++) {
      const node = this.nodes[i];
      const o = base + i * UI_FIELDS;
      const flags = f[o];
      if (flags !== node.flags) {
        node.flags = flags;
        const cl = node.element.classList;
        cl.toggle('image-off', (flags & UiFlag.ImageShown) === 0);
        if (node.label) node.label.hidden = (flags & UiFlag.TextShown) === 0;
        if (node.isButton) {
          const usable = (flags & UiFlag.ButtonEnabled) !== 0 && (flags & UiFlag.Interactable) !== 0;
          cl.toggle('disabled', !usable);
          node.element.setAttribute('aria-disabled', usable ? 'false' : 'true');
        }
      }
      const fill = f[o + 1];
      if (fill !== node.fillAmount) {
        node.fillAmount = fill;
        node.element.style.setProperty('--fill', String(Math.max(0, Math.min(1, fill))));
        node.element.classList.toggle('radial', fill < 1);
      }
      if (node.fill) {
        const range = f[o + 4] - f[o + 3];
        const ratio = range > 0 ? Math.max(0, Math.min(1, (f[o + 2] - f[o + 3]) / range)) : 0;
        if (Math.abs(ratio - node.sliderRatio) > 0.001) {
          node.sliderRatio = ratio;
          node.fill.style.width = `${ratio * 100}%`;
        }
      }
    }
  }

  // Whether a click on the node would do anything (shown, enabled and interactable).
  usable(node: UiNode): boolean {
    return (node.flags & UiFlag.ButtonEnabled) !== 0 && (node.flags & UiFlag.Interactable) !== 0;
  }
}
