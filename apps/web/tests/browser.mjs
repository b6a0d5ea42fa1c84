// Debian's chromium, driven by playwright-core: headless, WebGL through
// SwiftShader, a fresh profile, nothing fetched from the network. CHROMIUM overrides the path.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('chromium is not installed (scripts/deps.sh --web installs it)');
}

export async function launch() {
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-dev-shm-usage',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Playwright starts every launch on a fresh profile of its own.
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  return { browser, close: () => browser.close() };
}
