// The page's folder served as `make serve-web` serves it, and Debian's Chromium headless, for the
// browser tests and the benchmarks of the web build.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/// Serves `folder` as `make serve-web` does (tools/serve_web.py: gzip, ETag, no-cache) on a free
/// port of 127.0.0.1; resolves to the address and a close() that ends the server.
export function serve(folder) {
  const tool = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../tools/serve_web.py');
  const server = spawn('python3', ['-u', tool, path.resolve(folder), '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve_web.py ended with ${code}: ${said}`)));
    server.stdout.on('data', (data) => {
      said += data;
      // "Kestrum in a browser: http://127.0.0.1:40123/ (Ctrl-C here stops the server)"
      const origin = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(said)?.[1];
      if (origin) resolve({ origin, close: () => server.kill() });
    });
  });
}

/// Chromium from $CHROMIUM, else from PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

/// Headless Chromium with a fresh profile, driven by puppeteer-core from `npmDir`'s
/// node_modules; close() also removes the profile.
export async function launch(npmDir) {
  const puppeteer = createRequire(path.resolve(npmDir, 'package.json'))('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrum-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Chromium's sandbox does not run as root; users are not.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
