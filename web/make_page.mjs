// Makes the page's one file: the template (index.html) with its styles, the program's start-up
// script, the program's WebAssembly and the page's script put in, and a Content-Security-Policy
// that allows exactly that inline script and style, by their hashes.
// Usage: node make_page.mjs WEB_SOURCE_DIR KESTRUM_JS KESTRUM_WASM OUTPUT_HTML
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [sourceDir, programJs, programWasm, output] = process.argv.slice(2);
const read = (file) => fs.readFileSync(path.join(sourceDir, file), 'utf8');

// The WebAssembly as a string literal of one character per byte (U+0000 to U+00FF), which
// compresses nearly as well as the bytes themselves (base64 costs a fifth more once gzipped).
// Escaped: what ends the literal, what the HTML parser would change (CR, NUL) or end the script
// at ('<' of "</script" and "<!--").
function byteString(bytes) {
  const escapes = {
    0x00: '\\x00', 0x0a: '\\n', 0x0d: '\\r', 0x22: '\\"', 0x3c: '\\x3c', 0x5c: '\\\\',
  };
  let text = '"';
  for (const byte of bytes) text += escapes[byte] ?? String.fromCharCode(byte);
  return text + '"';
}

// The page's script less its comment lines and blank lines, a quarter of it gzipped. (None of
// its strings spans lines, so a line that begins with // is a comment.)
function withoutCommentLines(text) {
  return text.split('\n').filter((line) => !/^\s*(\/\/.*)?$/.test(line)).join('\n');
}

function hash(text) {
  return `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

const style = read('kestrum-page.css');
// One classic script, so that the page runs from file:// too, where module scripts are refused.
const script = [
  '(() => {',
  `const kProgramBytes = ${byteString(fs.readFileSync(programWasm))};`,
  fs.readFileSync(programJs, 'utf8'),
  withoutCommentLines(read('kestrum-page.js')),
  '})();',
].join('\n');

// No source may be named (default-src 'none'): the inline script and style by hash, and the
// compiling of the program's WebAssembly.
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const page = read('index.html')
  .replace('@POLICY@', () => policy)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
fs.writeFileSync(output, page);
