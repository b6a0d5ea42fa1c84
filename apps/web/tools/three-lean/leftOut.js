// What a piece of three.js left out of the build does when it is reached
// after all: it fails loudly, naming itself and where it is left out.
export function leftOut(what) {
  throw new Error(`three.js: ${what} is left out of this build (apps/web/tools/three-lean.ts)`);
}
