// The content as the browser build packs it: whitespace between tokens out,
// texts and number spellings kept, and every real content file read back the same.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { gzipOrder, packedSource, squeeze } from '../tools/pack-content.mjs';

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

// The generated source's one array of texts, decoded as a C++ compiler reads
// its literals, and each file's offset and length into it.
function readSource(source) {
  const body = source.slice(source.indexOf('kTexts[] ='), source.indexOf('\n}  // namespace\n'));
  let bytes = [];
  for (const [, literal] of body.matchAll(/"((?:[^"\\]|\\.)*)"/g)) {
    for (let i = 0; i < literal.length; i++) {
      if (literal[i] !== '\\') bytes.push(literal.charCodeAt(i));
      else if (/[0-7]/.test(literal[i + 1])) {
        bytes.push(parseInt(literal.slice(i + 1, i + 4), 8));
        i += 3;
      } else bytes.push(literal.charCodeAt(++i));
    }
  }
  const texts = Buffer.from(bytes);
  const files = [...source.matchAll(/\{"([^"]+)", \{kTexts \+ (\d+), (\d+)\}\}/g)].map(([, name, at, n]) => ({
    name,
    bytes: texts.subarray(Number(at), Number(at) + Number(n)),
  }));
  return { texts, files };
}

test('the C++ source holds every packed file byte for byte; the same files always come in the same order', () => {
  const names = readdirSync(content, { recursive: true }).filter((f) => f.endsWith('.json'));
  const files = names.map((name) => ({ name, bytes: Buffer.from(squeeze(readFileSync(join(content, name), 'utf8'))) }));
  // Every byte value, the quote, backslash and question mark among them.
  files.push({ name: 'all-bytes.json', bytes: Buffer.from([...Array(256).keys(), 0x3f, 0x3f, 0x3d]) });
  const ordered = gzipOrder(files);
  assert.deepEqual(ordered.map((f) => f.name).sort(), files.map((f) => f.name).sort());
  assert.deepEqual(gzipOrder([...files].reverse()).map((f) => f.name), ordered.map((f) => f.name), 'the same files, the same order');
  const read = readSource(packedSource(ordered));
  assert.equal(read.files.length, files.length);
  for (const file of files) {
    const found = read.files.find((f) => f.name === file.name);
    assert.ok(found, file.name);
    assert.ok(found.bytes.equals(file.bytes), file.name);
  }
  assert.ok(read.texts.length === files.reduce((n, f) => n + f.bytes.length, 0));
});
