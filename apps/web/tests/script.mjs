// Reads a `pullback run` script (tests/e2e/scripts) into commands, with the
// frame counts `pullback run` gives its waits, so a browser test can play it
// with real pointer events at the same moments.
import { readFileSync } from 'node:fs';

const FPS = 60;

// The fewest whole frames n with n / 60 >= seconds, less a nanosecond (as `pullback run`).
export function framesFor(seconds) {
  const target = seconds - 1e-9;
  if (!(target > 0)) return 0;
  let n = Math.ceil(target * FPS);
  while (n > 0 && (n - 1) / FPS >= target) n--;
  while (n / FPS < target) n++;
  return n;
}

// `until`: stop before the first line of that command (one the page cannot play).
export function readScript(path, { until } = {}) {
  const commands = [];
  for (const raw of readFileSync(path, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (line === '') continue;
    const [word, ...rest] = line.split(/\s+/);
    if (word === until) break;
    switch (word) {
      case 'wait':
        commands.push({ kind: 'frames', frames: framesFor(Number(rest[0])) });
        break;
      case 'frames':
        commands.push({ kind: 'frames', frames: Number(rest[0]) });
        break;
      case 'press':
      case 'move':
        commands.push({ kind: word, x: Number(rest[0]), y: Number(rest[1]) });
        break;
      case 'release':
        commands.push({ kind: 'release' });
        break;
      case 'click':
      case 'tap':
        commands.push({ kind: word, name: rest.join(' ') });
        break;
      default:
        throw new Error(`${path}: the browser tests do not play "${word}" lines`);
    }
  }
  return commands;
}
