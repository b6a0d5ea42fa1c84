import { fileURLToPath } from 'node:url';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';

import { compactHtmlPlugin } from './tools/compact-html';
import { install } from './tools/install';
import { precache } from './tools/precache';
// @ts-expect-error: a plain script with no types of its own
import { soundRegistry } from './tools/sound-registry.mjs';
import { threeLean } from './tools/three-lean';
import { threeShaders } from './tools/three-shaders';

// The module built by the `web` CMake preset; PULLBACK_WEB_BUILD points elsewhere.
const here = fileURLToPath(new URL('.', import.meta.url));
const moduleDir = process.env.PULLBACK_WEB_BUILD ?? resolve(here, '../../build/web');

export default defineConfig({
  base: './',
  // The manifest and icons first: the precache lists every file written before it.
  plugins: [
    install(),
    precache(resolve(here, 'tools/sw-template.js')),
    compactHtmlPlugin(),
    threeLean(),
    threeShaders(resolve(here, 'src')),
    soundRegistry(resolve(here, '../../content')),
  ],
  resolve: {
    alias: { '@pullback/module': resolve(moduleDir, 'pullback_web.mjs') },
  },
  server: { host: true, fs: { allow: [here, moduleDir] } },
  preview: { host: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 1500,
    // Terser packs three.js and the page about 3 % smaller than esbuild does.
    minify: 'terser',
    terserOptions: { compress: { passes: 2 }, module: true, ecma: 2020, format: { comments: false } },
  },
});
