// Writes what installing the game needs into the build: the web app
// manifest and its icons, drawn at build time (tools/make-icons.mjs).
import type { Plugin } from 'vite';
// @ts-expect-error: a plain script with no types of its own
import { drawIcon } from './make-icons.mjs';

const ICON_SIZES = [192, 512];

export function install(): Plugin {
  return {
    name: 'pullback-install',
    apply: 'build',
    generateBundle() {
      for (const size of ICON_SIZES) {
        this.emitFile({ type: 'asset', fileName: `icons/icon-${size}.png`, source: drawIcon(size) });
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
