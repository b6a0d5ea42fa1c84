// The `ads` query setting read into what the bridge is asked to set.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseAdSettings } from '../src/ads/settings.ts';

const BANNER = 0;
const INTERSTITIAL = 1;
const REWARDED = 2;
const PLACEMENTS = 3;
const [FILL, NOFILL, LOADFAIL, SHOWFAIL] = [0, 1, 2, 3];
const all = (mode) => [BANNER, INTERSTITIAL, REWARDED, PLACEMENTS].map((t) => [t, mode]);

test('the ads query setting', () => {
  const warnings = [];
  const warn = console.warn;
  console.warn = (text) => warnings.push(text);
  try {
    const cases = [
      [null, []],
      ['', []],
      ['nofill', all(NOFILL)],
      ['rewarded:showfail', [[REWARDED, SHOWFAIL]]],
      ['Banner:LoadFail, placements:fill', [[BANNER, LOADFAIL], [PLACEMENTS, FILL]]],
      ['interstitial:nofill,loadfail', [[INTERSTITIAL, NOFILL], ...all(LOADFAIL)]],
      ['rewarded:sometimes', []],
      ['tv:nofill', []],
      ['rewarded:nofill:extra', []],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseAdSettings(text), expected, String(text));
    assert.equal(warnings.length, 3, 'each word the game does not know is named');
  } finally {
    console.warn = warn;
  }
});
