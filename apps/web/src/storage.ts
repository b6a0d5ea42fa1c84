// Saved progress in localStorage: one versioned record, rewritten whole at
// the end of each frame that changed a value. A record that cannot be read is
// never lost: it is set aside under its own key and the game starts fresh.
export const RECORD_KEY = 'pullback.progress';
export const RECORD_VERSION = 1;
const ASIDE_PREFIX = 'pullback.progress.unreadable.';
const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

export type SavedValues = Record<string, number>;

// The values of a record, or why it cannot be read.
export function parseRecord(text: string): { values: SavedValues } | { problem: string } {
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    return { problem: 'it is not JSON' };
  }
  if (typeof record !== 'object' || record === null || Array.isArray(record)) {
    return { problem: 'it is not an object' };
  }
  const { version, values } = record as { version?: unknown; values?: unknown };
  if (version !== RECORD_VERSION) {
    return { problem: `its version is ${JSON.stringify(version)}, not ${RECORD_VERSION}` };
  }
  if (typeof values !== 'object' || values === null || Array.isArray(values)) {
    return { problem: 'it has no values object' };
  }
  const out: SavedValues = {};
  for (const [key, value] of Object.entries(values as Record<string, unknown>)) {
    if (typeof value !== 'number' || !Number.isInteger(value) || value < INT32_MIN || value > INT32_MAX) {
      return { problem: `the value of "${key}" is not a 32-bit whole number` };
    }
    out[key] = value;
  }
  return { values: out };
}

export class ProgressRecord {
  private readonly storage: Storage | null;

  constructor() {
    this.storage = openStorage();
  }

  // The saved values; an unreadable record is set aside first.
  load(): SavedValues {
    if (this.storage === null) return {};
    const text = this.storage.getItem(RECORD_KEY);
    if (text === null) return {};
    const parsed = parseRecord(text);
    if ('values' in parsed) return parsed.values;
    const aside = `${ASIDE_PREFIX}${new Date().toISOString()}`;
    try {
      this.storage.setItem(aside, text);
      this.storage.removeItem(RECORD_KEY);
    } catch (err) {
      console.error(`Pullback: could not set the unreadable record aside: ${String(err)}`);
    }
    console.error(
      `Pullback: the saved progress could not be read (${parsed.problem}); it is kept under "${aside}" and the game starts fresh.`,
    );
    return {};
  }

  // `valuesJson` is the bridge's {"key": value, ...}.
  save(valuesJson: string): void {
    if (this.storage === null) return;
    try {
      this.storage.setItem(RECORD_KEY, `{"version":${RECORD_VERSION},"values":${valuesJson}}`);
    } catch (err) {
      console.warn(`Pullback: progress could not be saved: ${String(err)}`);
    }
  }

  // Asks the browser not to evict the record under storage pressure.
  askToPersist(): void {
    const storage = navigator.storage as StorageManager | undefined;
    storage?.persist?.().catch(() => undefined);
  }
}

function openStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    console.warn('Pullback: localStorage is not available; progress lasts only this visit.');
    return null;
  }
}
