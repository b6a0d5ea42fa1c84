// Fingers and the mouse. The game follows one finger at a time: the first
// press on a touch area holds it (pointer capture keeps its moves even off
// the element) until it lifts or the browser cancels it, which counts as a
// release. Presses on the world itself (no touch area under the finger) are
// taps through the camera ray, such as the level chest.
import { Bridge, PointerKind } from './bridge';
import { Stage } from './stage';

export class Input {
  private activePointer: number | null = null;
  private readonly at = { x: 0, y: 0 };

  constructor(private readonly bridge: Bridge, private readonly stage: Stage) {
    stage.element.addEventListener('pointerdown', (e) => {
      // Only presses that no interface element took reach the stage itself.
      if (e.target !== stage.element && !(e.target instanceof HTMLCanvasElement)) return;
      this.stage.toReference(e.clientX, e.clientY, this.at);
      this.bridge.tap(this.at.x, this.at.y);
    });
    stage.element.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // Wires a touch area's element.
  attach(element: HTMLElement): void {
    element.addEventListener('pointerdown', (e) => {
      if (this.activePointer !== null) return;
      e.preventDefault();
      this.activePointer = e.pointerId;
      try {
        element.setPointerCapture(e.pointerId);
      } catch {
        // A synthetic or already-gone pointer cannot be captured; its events still arrive.
      }
      this.send(PointerKind.Down, e);
    });
    element.addEventListener('pointermove', (e) => {
      if (e.pointerId !== this.activePointer) return;
      this.send(PointerKind.Move, e);
    });
    const end = (kind: PointerKind) => (e: PointerEvent) => {
      if (e.pointerId !== this.activePointer) return;
      this.activePointer = null;
      this.send(kind, e);
    };
    element.addEventListener('pointerup', end(PointerKind.Up));
    element.addEventListener('pointercancel', end(PointerKind.Cancel));
    // Capture lost without an up (the element was hidden, say): the finger is gone for the game.
    element.addEventListener('lostpointercapture', end(PointerKind.Cancel));
  }

  // The interface was built again: the old elements and their capture are gone.
  forget(): void {
    this.activePointer = null;
  }

  // The page is going away or hidden: a held finger is let go.
  releaseAll(): void {
    if (this.activePointer !== null) {
      this.activePointer = null;
      this.bridge.pointer(PointerKind.Cancel, this.at.x, this.at.y);
    }
  }

  private send(kind: PointerKind, e: PointerEvent): void {
    this.stage.toReference(e.clientX, e.clientY, this.at);
    this.bridge.pointer(kind, this.at.x, this.at.y);
  }
}
