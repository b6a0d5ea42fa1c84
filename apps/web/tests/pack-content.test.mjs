// The content as the browser build packs it: whitespace between tokens out,
// texts and number spellings kept, and every real content file read back the same.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { squeeze } from '../tools/pack-content.mjs';

const content = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'content');

test('whitespace between tokens goes, texts and numbers stay as written', () => {
  const cases = [
    ['{ "a b" : [1, 2.50, -0, 1e5] }', '{"a b":[1,2.50,-0,1e5]}'],
    ['{\n  "quote": "say \\" hi \\\\",\n  "next": true\n}', '{"quote":"say \\" hi \\\\","next":true}'],
    ['{"tab": "a\\tb", "spaces": "  x  "}\r\n', '{"tab":"a\\tb","spaces":"  x  "}'],
    // Not JSON: copied as written, so the game's loader reports where.
    ['[1 2]', '[1 2]'],
    ['{"open": "never closed}', '{"open": "never closed}'],
  ];
  for (const [text, packed] of cases) assert.equal(squeeze(text), packed, text);
});

test('every content file packs to the same values in fewer bytes', () => {
  const files = readdirSync(content, { recursive: true }).filter((f) => f.endsWith('.json'));
  assert.ok(files.length > 10);
  for (const file of files) {
    const text = readFileSync(join(content, file), 'utf8');
    const packed = squeeze(text);
    assert.deepEqual(JSON.parse(packed), JSON.parse(text), file);
    assert.ok(packed.length < text.length, file);
    assert.doesNotMatch(packed, /\n/, file);
  }
});
