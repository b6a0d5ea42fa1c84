// The content as the browser build packs it: every JSON file of the content
// folder with the whitespace between its tokens taken out (texts and numbers
// are copied character for character, so the game reads exactly what
// `pullback run` reads), and nothing else (no README).
//   node pack-content.mjs CONTENT_DIR OUT_DIR
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';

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

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [contentDir, outDir] = process.argv.slice(2);
  if (!contentDir || !outDir) {
    console.error('usage: node pack-content.mjs CONTENT_DIR OUT_DIR');
    process.exit(2);
  }
  rmSync(outDir, { recursive: true, force: true });
  let before = 0;
  let after = 0;
  for (const file of jsonFiles(contentDir)) {
    const text = readFileSync(file, 'utf8');
    const packed = squeeze(text);
    const target = join(outDir, relative(contentDir, file));
    mkdirSync(join(target, '..'), { recursive: true });
    writeFileSync(target, packed);
    before += text.length;
    after += packed.length;
  }
  console.log(`pack-content: ${before} -> ${after} bytes`);
}
