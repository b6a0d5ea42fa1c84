// The content as the browser build packs it: every JSON file of the content
// folder with the whitespace between its tokens taken out (texts and numbers
// are copied character for character, so the game reads exactly what
// `pullback run` reads), and nothing else (no README). Written as a C++
// source of the packed files (bridge/PackedContent.h), which the engine reads
// from memory: the module needs no file system.
//   node pack-content.mjs CONTENT_DIR OUT.cpp
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateRawSync } from 'node:zlib';

// Whitespace outside strings goes; a file that is not well-formed is copied
// as it is, so the game's own loader reports it with its line and column.
export function squeeze(text) {
  try {
    JSON.parse(text);
  } catch {
    return text;
  }
  let out = '';
  let inString = false;
  let escaped = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      out += c;
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
      out += c;
    } else if (c !== ' ' && c !== '\n' && c !== '\r' && c !== '\t') {
      out += c;
    }
  }
  return out;
}

function* jsonFiles(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* jsonFiles(path);
    else if (entry.name.endsWith('.json')) yield path;
  }
}

// Bytes as the text of a C++ string literal: printable ASCII as it is (but
// the quote, backslash and question mark escaped), anything else in octal.
export function cLiteral(bytes) {
  let out = '"';
  for (const b of bytes) {
    if (b === 0x22 || b === 0x5c || b === 0x3f) out += `\\${String.fromCharCode(b)}`;
    else if (b >= 0x20 && b < 0x7f) out += String.fromCharCode(b);
    else out += `\\${b.toString(8).padStart(3, '0')}`;
  }
  return `${out}"`;
}

// The files in an order that gzip packs well: from the shortest name on, each
// next the file that adds least to the compressed text after the last
// window's worth (deflate looks back 32 KiB). The same files always give the
// same order.
export function gzipOrder(files) {
  const window = 32768;
  let left = [...files].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const order = [];
  let tail = Buffer.alloc(0);
  while (left.length > 0) {
    const before = tail.length > 0 ? deflateRawSync(tail, { level: 9 }).length : 0;
    let best = left[0];
    let bestCost = Infinity;
    for (const f of left) {
      const cost = deflateRawSync(Buffer.concat([tail, f.bytes]), { level: 9 }).length - before;
      if (cost < bestCost) {
        best = f;
        bestCost = cost;
      }
    }
    order.push(best);
    left = left.filter((f) => f !== best);
    const joined = Buffer.concat([tail, best.bytes]);
    tail = joined.subarray(Math.max(0, joined.length - window));
  }
  return order;
}

// The packed files as a C++ source: their texts one after the other in one
// array (so gzip sees them side by side), in the order given.
export function packedSource(files) {
  const lines = [
    '// Written by apps/web/tools/pack-content.mjs from the content folder: not to be edited.',
    '#include "PackedContent.h"',
    '',
    'namespace pb::web {',
    '',
    'namespace {',
    '',
    'constexpr char kTexts[] =',
  ];
  const all = Buffer.concat(files.map((f) => f.bytes));
  const piece = 2048;
  for (let at = 0; at < all.length || at === 0; at += piece) lines.push(`    ${cLiteral(all.subarray(at, at + piece))}`);
  lines[lines.length - 1] += ';';
  lines.push('', '}  // namespace', '', 'const MemoryContent::File kPackedFiles[] = {');
  let offset = 0;
  for (const { name, bytes } of files) {
    lines.push(`    {${cLiteral(Buffer.from(name, 'utf8'))}, {kTexts + ${offset}, ${bytes.length}}},`);
    offset += bytes.length;
  }
  lines.push('};', '', `const std::size_t kPackedFileCount = ${files.length};`, '', '}  // namespace pb::web', '');
  return lines.join('\n');
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [contentDir, outFile] = process.argv.slice(2);
  if (!contentDir || !outFile) {
    console.error('usage: node pack-content.mjs CONTENT_DIR OUT.cpp');
    process.exit(2);
  }
  let before = 0;
  let after = 0;
  const files = [];
  for (const file of jsonFiles(contentDir)) {
    const raw = readFileSync(file);
    const text = raw.toString('utf8');
    const packed = squeeze(text);
    // A file squeeze leaves alone keeps its bytes, even ones that are not UTF-8.
    const bytes = packed === text ? raw : Buffer.from(packed, 'utf8');
    files.push({ name: relative(contentDir, file).split(sep).join('/'), bytes });
    before += text.length;
    after += packed.length;
  }
  mkdirSync(dirname(outFile), { recursive: true });
  writeFileSync(outFile, packedSource(gzipOrder(files)));
  console.log(`pack-content: ${files.length} files, ${before} -> ${after} bytes`);
}
