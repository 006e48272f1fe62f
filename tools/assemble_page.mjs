// Assembles the page of the browser build from its parts:
//
//   node tools/assemble_page.mjs WEB BUILD OUT COMMIT [PAGE_URL]
//
// WEB is the page's source folder (web/), BUILD the web preset's build folder (the program's
// canal.js and canal.wasm, and its pictures in page/), OUT the folder to write, COMMIT the
// commit the build was made from. Writes into OUT:
//   index.html   the page, its style inlined and its Ukrainian texts in place, so that nothing
//                but the page itself comes before the first paint and nothing moves after it;
//   canal.js     the page's scripts and the program's runtime, one deferred script;
//   canal.wasm, favicon.svg, manifest.webmanifest, icon-*.png and preview.png (the picture of
//                a link to the page);
//   sw.js        the service worker, versioned by COMMIT and by what the files hold;
//   canal.html   the whole page in one file, the program included, that runs from the disk.
// PAGE_URL, the address the page will be served at, makes the preview picture's address
// absolute, as link previews want it. Exit status 0 when all was written.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

// The page's scripts, in the order they run; the program's runtime comes after them.
const PAGE_SCRIPTS = ['keys.js', 'layout.js', 'texts.js', 'moment.js', 'seek.js', 'page.js'];
const PICTURES = ['icon-192.png', 'icon-512.png', 'preview.png'];
// What the service worker keeps besides the page itself: all that the page loads.
const KEPT = ['canal.js', 'canal.wasm', 'favicon.svg', 'manifest.webmanifest', 'icon-192.png',
  'icon-512.png'];

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;')
  .replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// `html` with `pattern` (found exactly once) replaced by `replacement`.
function replaceOnce(html, pattern, replacement, what) {
  const found = html.match(new RegExp(pattern.source, `${pattern.flags.replace('g', '')}g`));
  if (!found || found.length !== 1) {
    throw new Error(`index.html: ${what} found ${found ? found.length : 0} times, not once`);
  }
  return html.replace(pattern, () => replacement);
}

// The page as web/page.js shows it in `texts`: data-text gives an element's text, data-label
// its accessible name, data-tip its tooltip.
function withTexts(html, texts) {
  const text = (name) => {
    if (typeof texts[name] !== 'string') throw new Error(`index.html names no text "${name}"`);
    return escapeHtml(texts[name]);
  };
  return html
    .replace(/<([a-z][a-z0-9]*)\b([^>]*)>/g, (tag, name, attributes) => {
      const label = /\bdata-label="(\w+)"/.exec(attributes);
      const tip = /\bdata-tip="(\w+)"/.exec(attributes);
      return `<${name}${attributes}${label ? ` aria-label="${text(label[1])}"` : ''}` +
        `${tip ? ` title="${text(tip[1])}"` : ''}>`;
    })
    .replace(/(<([a-z][a-z0-9]*)\b[^>]*\bdata-text="(\w+)"[^>]*>)[^<]*(<\/\2>)/g,
      (element, opening, tag, name, closing) => `${opening}${text(name)}${closing}`);
}

// A script's text as it may stand inside <script>: the HTML parser would end it early at these.
function inlineScript(code, name) {
  if (/<\/script|<!--/i.test(code)) throw new Error(`${name} cannot be inlined as it is`);
  return code;
}

function main([web, build, out, commit, pageUrl]) {
  if (!web || !build || !out || !commit) {
    console.error('usage: node tools/assemble_page.mjs WEB BUILD OUT COMMIT [PAGE_URL]');
    return 2;
  }
  const read = (folder, name) => readFileSync(join(folder, name), 'utf8');
  const { TEXTS } = createRequire(import.meta.url)(resolve(web, 'texts.js'));
  mkdirSync(out, { recursive: true });

  const script = [...PAGE_SCRIPTS.map((name) => read(web, name)), read(build, 'canal.js')]
    .join('\n');
  let page = withTexts(read(web, 'index.html'), TEXTS.uk);
  page = replaceOnce(page, /<link rel="stylesheet" href="canal\.css">/,
    `<style>\n${read(web, 'canal.css')}</style>`, 'the style sheet');
  if (pageUrl) {
    const picture = escapeHtml(new URL('preview.png', pageUrl).href);
    page = replaceOnce(page, /<meta property="og:image" content="preview\.png">/,
      `<meta property="og:image" content="${picture}">\n  ` +
      `<meta property="og:url" content="${escapeHtml(new URL(pageUrl).href)}">`,
      'the preview picture');
  }

  writeFileSync(join(out, 'index.html'), page);
  writeFileSync(join(out, 'canal.js'), script);
  copyFileSync(join(build, 'canal.wasm'), join(out, 'canal.wasm'));
  for (const name of ['favicon.svg', 'manifest.webmanifest']) {
    copyFileSync(join(web, name), join(out, name));
  }
  for (const name of PICTURES) copyFileSync(join(build, 'page', name), join(out, name));

  const contents = createHash('sha256');
  for (const name of ['index.html', ...KEPT]) contents.update(readFileSync(join(out, name)));
  const version = `${commit}-${contents.digest('hex').slice(0, 12)}`;
  const worker = read(web, 'sw.js')
    .replace("'@VERSION@'", () => JSON.stringify(version))
    .replace("'@FILES@'", () => JSON.stringify(['./', ...KEPT]));
  writeFileSync(join(out, 'sw.js'), worker);

  const wasm = readFileSync(join(build, 'canal.wasm')).toString('base64');
  const favicon = `data:image/svg+xml;base64,${readFileSync(join(web, 'favicon.svg'))
    .toString('base64')}`;
  let single = page
    .replace(/\n\s*<meta property="og:image[^>]*>/g, '')
    .replace(/\n\s*<link rel="(?:manifest|preload|apple-touch-icon)"[^>]*>/g, '');
  single = replaceOnce(single, /\n\s*<script defer src="canal\.js"><\/script>/, '', 'canal.js');
  single = replaceOnce(single, /href="favicon\.svg"/, `href="${favicon}"`, 'the favicon');
  single = replaceOnce(single, /<\/body>/,
    `<script id="canal-wasm" type="application/octet-stream">${wasm}</script>\n` +
    `<script>\n${inlineScript(script, 'canal.js')}</script>\n</body>`, 'the end of the body');
  writeFileSync(join(out, 'canal.html'), single);
  console.log(`${out}: the page (version ${version}) and canal.html`);
  return 0;
}

try {
  process.exitCode = main(process.argv.slice(2));
} catch (error) {
  console.error(`assemble_page: ${error.message}`);
  process.exitCode = 1;
}
