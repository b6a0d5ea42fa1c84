// The ES module that the `web` CMake preset builds (apps/web/bridge); bridge.ts types it.
declare module '@pullback/module' {
  const createPullback: (options?: Record<string, unknown>) => Promise<unknown>;
  export default createPullback;
}
