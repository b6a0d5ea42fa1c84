// The `ads` query setting, for trying the game without adverts or with broken
// ones: a list of MODE or TARGET:MODE, comma-separated, e.g.
// ?ads=nofill  or  ?ads=rewarded:showfail,banner:loadfail
//   TARGET: banner, interstitial, rewarded, placements (none: all of them)
//   MODE:   fill, nofill, loadfail (the load fails), showfail (breaks off while showing)
export const AD_TARGETS = ['banner', 'interstitial', 'rewarded', 'placements'] as const;
export const AD_MODES = ['fill', 'nofill', 'loadfail', 'showfail'] as const;

// [target, mode] pairs as the bridge numbers them; unknown words are ignored with a warning.
export function parseAdSettings(text: string | null): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  if (!text) return out;
  for (const item of text.split(',')) {
    const parts = item.trim().toLowerCase().split(':');
    const [targetWord, modeWord] = parts.length === 1 ? [null, parts[0]] : parts;
    const mode = AD_MODES.indexOf(modeWord as (typeof AD_MODES)[number]);
    const target = targetWord === null ? -1 : AD_TARGETS.indexOf(targetWord as (typeof AD_TARGETS)[number]);
    if (mode < 0 || parts.length > 2 || (targetWord !== null && target < 0)) {
      console.warn(`ads: "${item}" is not a setting`);
      continue;
    }
    if (target < 0) AD_TARGETS.forEach((_, t) => out.push([t, mode]));
    else out.push([target, mode]);
  }
  return out;
}
