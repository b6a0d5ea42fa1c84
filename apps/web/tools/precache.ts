// Writes sw.js into the build with the list of every file the build emits
// (and the public folder's), so the precache can never miss a hashed asset.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { minify } from "terser";
import type { Plugin, ResolvedConfig } from "vite";

function filesUnder(dir: string): string[] {
  let out: string[] = [];
  let names: string[] = [];
  try {
    names = readdirSync(dir);
  } catch {
    return out;
  }
  for (const name of names) {
    const path = join(dir, name);
    out = statSync(path).isDirectory() ? out.concat(filesUnder(path)) : out.concat(path);
  }
  return out;
}

export function precache(template: string): Plugin {
  let config: ResolvedConfig;
  return {
    name: "pullback-precache",
    apply: "build",
    configResolved(resolved) {
      config = resolved;
    },
    async generateBundle(_options, bundle) {
      const hash = createHash("sha256");
      const files = new Set<string>();
      for (const [name, item] of Object.entries(bundle)) {
        if (name.endsWith(".map")) continue;
        files.add(name);
        hash.update(name);
        hash.update(item.type === "chunk" ? item.code : item.source);
      }
      if (config.publicDir) {
        for (const path of filesUnder(config.publicDir)) {
          const name = relative(config.publicDir, path).split("\\").join("/");
          files.add(name);
          hash.update(name);
          hash.update(readFileSync(path));
        }
      }
      const list = ["./", ...[...files].sort().map((f) => `./${f}`)];
      const source = readFileSync(template, "utf8")
        .replace("__VERSION__", hash.digest("hex").slice(0, 16))
        .replace("__PRECACHE_LIST__", JSON.stringify(list));
      const small = await minify(source, { compress: { passes: 2 }, ecma: 2020, format: { comments: false } });
      this.emitFile({ type: "asset", fileName: "sw.js", source: small.code ?? source });
    },
  };
}
