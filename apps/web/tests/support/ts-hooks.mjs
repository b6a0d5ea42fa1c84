// Lets the unit tests import the page's TypeScript modules directly:
// node --import ./tests/support/ts-register.mjs. Types are stripped, not checked
// (tsc checks them in the build).
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { transformWithEsbuild } from 'vite';

export async function resolve(specifier, context, next) {
  // The page imports its modules without the extension, as the bundler allows.
  if (specifier.startsWith('.') && context.parentURL?.endsWith('.ts') && !/\.[cm]?[jt]s$/.test(specifier)) {
    return next(`${specifier}.ts`, context);
  }
  return next(specifier, context);
}

export async function load(url, context, next) {
  if (!url.endsWith('.ts')) return next(url, context);
  const path = fileURLToPath(url);
  const { code } = await transformWithEsbuild(await readFile(path, 'utf8'), path, { format: 'esm', target: 'es2022' });
  return { format: 'module', source: code, shortCircuit: true };
}
