// Writes what installing the game needs into the build: the web app
// manifest and its icons, drawn at build time (tools/make-icons.mjs).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Plugin } from 'vite';
// @ts-expect-error: a plain script with no types of its own
import { drawIcon } from './make-icons.mjs';

const ICON_SIZES = [192, 512];

// The same pixels packed by zopflipng (Debian's zopfli, from scripts/deps.sh
// --web): a sixth smaller than zlib packs them.
export function packPng(png: Buffer): Buffer {
  const dir = mkdtempSync(join(tmpdir(), 'pullback-icon-'));
  try {
    writeFileSync(join(dir, 'drawn.png'), png);
    execFileSync('zopflipng', ['-y', join(dir, 'drawn.png'), join(dir, 'packed.png')], { stdio: 'ignore' });
    return readFileSync(join(dir, 'packed.png'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function install(): Plugin {
  return {
    name: 'pullback-install',
    apply: 'build',
    generateBundle() {
      for (const size of ICON_SIZES) {
        this.emitFile({ type: 'asset', fileName: `icons/icon-${size}.png`, source: packPng(drawIcon(size)) });
      }
      const manifest = {
        name: 'Pullback',
        short_name: 'Pullback',
        description: 'Pull the toy car back, let go, and race it down the road.',
        start_url: './',
        scope: './',
        display: 'standalone',
        orientation: 'portrait',
        background_color: '#4aa3e8',
        theme_color: '#7ec8f0',
        icons: ICON_SIZES.map((size) => ({
          src: `icons/icon-${size}.png`,
          sizes: `${size}x${size}`,
          type: 'image/png',
          purpose: 'any',
        })),
      };
      this.emitFile({ type: 'asset', fileName: 'manifest.webmanifest', source: JSON.stringify(manifest) });
    },
  };
}
