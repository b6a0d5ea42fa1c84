// Every sound player of the content, made at build time (tools/sound-registry.mjs).
declare module 'virtual:sound-registry' {
  export const clips: { clip: { name: string; length: number; synth: string }; loop: boolean }[];
}
