// The same game in both builds: each script, replayed through the browser
// build's bridge under node, gives the trace `pullback run --fresh` gives,
// line for line. Scripts meant for a game level start with the lines that
// choose it, as the native end-to-end tests do. The first launch and the
// tutorial must also give the digests committed in tests/e2e/golden, so the
// browser build is pinned even where both builds would drift together.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const native = process.env.PULLBACK_BIN ?? join(repo, 'build', 'default', 'pullback');
const web = join(process.env.PULLBACK_WEB_BUILD ?? join(repo, 'build', 'web'), 'pullback_web_trace.js');
const scripts = join(repo, 'tests', 'e2e', 'scripts');
const golden = join(repo, 'tests', 'e2e', 'golden');
const scratch = mkdtempSync(join(tmpdir(), 'pullback-traces-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// "set" lines that make the next launch play the game level whose road starts with `chunk`.
function onLevelStartingWith(chunk) {
  const scene = JSON.parse(readFileSync(join(repo, 'content', 'game.scene.json'), 'utf8'));
  const manager = scene.objects.find((o) => o.name === 'LevelManager');
  const levels = manager.components[0].levels;
  const i = levels.findIndex((l) => l.levelChunks[0] === `$${chunk}`);
  assert.ok(i >= 0, `a game level starts with ${chunk}`);
  return `set Tutorial 1\nset level ${i + 1}\n`;
}

function scriptFile(name, prefix) {
  if (!prefix) return join(scripts, name);
  const file = join(scratch, `${prefix.length}-${name}`);
  writeFileSync(file, prefix + readFileSync(join(scripts, name), 'utf8'));
  return file;
}

const cases = [
  { script: 'first_launch.txt', seed: 1 },
  { script: 'tutorial_finish.txt', seed: 1 },
  { script: 'tutorial_finish.txt', seed: 7 },
  { script: 'ring_boost.txt', seed: 1, level: 'Chunk_Boulevard' },
  { script: 'traffic_revive.txt', seed: 1, level: 'Chunk_Boulevard' },
  { script: 'revive_after_gap.txt', seed: 1, level: 'Chunk_Ramp' },
];

// The replayer's output: text, or with `encoding` null the bytes as written.
function webTrace(args, encoding = 'utf8') {
  return execFileSync('node', ['--no-experimental-fetch', web, ...args], { encoding });
}

for (const { script, seed, level } of cases) {
  test(`${script} on seed ${seed}${level ? ` on the level of ${level}` : ''}: the browser build's trace is the native one`, () => {
    assert.ok(existsSync(native), `${native} is built`);
    assert.ok(existsSync(web), `${web} is built`);
    const file = scriptFile(script, level ? onLevelStartingWith(level) : '');
    const args = ['run', '--fresh', '--seed', String(seed), '--script', file, '--trace', '-'];
    const expected = execFileSync(native, args, { encoding: 'utf8' }).split('\n');
    const actual = webTrace(args).split('\n');
    assert.ok(expected.length > 10, 'the native trace has lines');
    assert.ok(!expected.some((l) => l.includes('"level":"error"')), 'the script plays without errors');
    for (let i = 0; i < Math.max(expected.length, actual.length); i++) {
      assert.equal(actual[i], expected[i], `line ${i + 1} differs`);
    }
  });
}

// The same runs as scripts/golden and tests/e2e/GoldenTraceTest.cpp: seed 1, digest of the whole trace.
for (const name of ['first_launch', 'tutorial_finish']) {
  test(`${name} on seed 1: the browser build's trace has the committed golden digest`, () => {
    assert.ok(existsSync(web), `${web} is built`);
    const expected = readFileSync(join(golden, `${name}.sha256`), 'utf8').trim();
    assert.match(expected, /^[0-9a-f]{64}$/, `a digest is committed for ${name}`);
    const trace = webTrace(['run', '--fresh', '--seed', '1', '--script', join(scripts, `${name}.txt`), '--trace', '-'], null);
    const actual = createHash('sha256').update(trace).digest('hex');
    assert.equal(actual, expected, `the browser build's trace of ${name} changed; if meant, run scripts/golden`);
  });
}
