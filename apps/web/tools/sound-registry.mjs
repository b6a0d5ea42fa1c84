// Every sound player written in the content (the registry's sounds, and any
// other), read at build time so that the page can make their clips before a
// run asks for them: `virtual:sound-registry` exports them as `clips`.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const ID = 'virtual:sound-registry';

// Each clip once, with whether its player loops: [{ clip: {name, length, synth}, loop }].
export function contentSounds(dir) {
  const found = new Map();
  const visit = (value) => {
    if (Array.isArray(value)) return value.forEach(visit);
    if (value === null || typeof value !== 'object') return;
    if (value.clip && typeof value.clip.synth === 'string') {
      const { name, length, synth } = value.clip;
      if (!found.has(name)) found.set(name, { clip: { name, length, synth }, loop: value.loop === true });
    }
    Object.values(value).forEach(visit);
  };
  const walk = (at) => {
    for (const name of readdirSync(at).sort()) {
      const path = join(at, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.json')) visit(JSON.parse(readFileSync(path, 'utf8')));
    }
  };
  walk(dir);
  return [...found.values()];
}

export function soundRegistry(contentDir) {
  return {
    name: 'pullback-sound-registry',
    resolveId: (id) => (id === ID ? `\0${ID}` : null),
    load: (id) => (id === `\0${ID}` ? `export const clips = ${JSON.stringify(contentSounds(contentDir))};` : null),
  };
}
