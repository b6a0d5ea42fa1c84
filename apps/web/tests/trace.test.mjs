// The same game in both builds: each script, replayed through the browser
// build's bridge under node, gives the trace `pullback run --fresh` gives.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const native = process.env.PULLBACK_BIN ?? join(repo, 'build', 'default', 'pullback');
const web = join(process.env.PULLBACK_WEB_BUILD ?? join(repo, 'build', 'web'), 'pullback_web_trace.js');

for (const [script, seed] of [
  ['first_launch.txt', 1],
  ['tutorial_finish.txt', 1],
  ['tutorial_finish.txt', 7],
]) {
  test(`${script} on seed ${seed}: the browser build's trace is the native one`, () => {
    assert.ok(existsSync(native), `${native} is built`);
    assert.ok(existsSync(web), `${web} is built`);
    const args = ['run', '--fresh', '--seed', String(seed), '--script', join(repo, 'tests', 'e2e', 'scripts', script), '--trace', '-'];
    const expected = execFileSync(native, args, { encoding: 'utf8' }).split('\n');
    const actual = execFileSync('node', ['--no-experimental-fetch', web, ...args], { encoding: 'utf8' }).split('\n');
    assert.ok(expected.length > 10, 'the native trace has lines');
    for (let i = 0; i < Math.max(expected.length, actual.length); i++) {
      assert.equal(actual[i], expected[i], `line ${i + 1} differs`);
    }
  });
}
