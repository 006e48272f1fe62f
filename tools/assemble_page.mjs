// Assembles the page of the browser build from its parts:
//
//   node tools/assemble_page.mjs WEB BUILD OUT COMMIT [PAGE_URL]
//
// WEB is the page's source folder (web/), BUILD the web preset's build folder (the program's
// canal.js and canal.wasm, and its pictures in page/), OUT the folder to write, COMMIT the
// commit the build was made from. Writes into OUT:
//   index.html        the page, its Ukrainian texts in place, so that nothing moves after the
//                     first paint; no inline style or script, so that a strict
//                     Content-Security-Policy lets it run;
//   canal.HASH.css    the page's style, without its comments;
//   canal.HASH.js     the page's scripts and the program's runtime, minified, one deferred
//                     script, and its source map canal.HASH.js.map;
//   canal.HASH.wasm   the program;
//   favicon.svg, manifest.webmanifest, icon-*.png and preview.png (the picture of a link to
//                     the page);
//   sw.js             the service worker, minified, with the digest of every file it keeps;
//   canal.html        the whole page in one file, the program included, that runs from the disk.
// HASH is the start of the SHA-256 of the file's contents, so that no cache can hold a script of
// one build beside the program of another. PAGE_URL, the address the page will be served at,
// makes the preview picture's address absolute, as link previews want it. Exit status 0 when
// all was written.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { minify } from 'terser';

// The page's scripts, in the order they run; the program's runtime comes after them.
const PAGE_SCRIPTS = ['keys.js', 'layout.js', 'texts.js', 'moment.js', 'seek.js', 'compare.js',
  'page.js'];
const PICTURES = ['icon-192.png', 'icon-512.png', 'preview.png'];
// What the service worker keeps besides the page itself and its hashed files.
const KEPT_AS_NAMED = ['favicon.svg', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;')
  .replace(/>/g, '&gt;').replace(/"/g, '&quot;');

const sha256 = (bytes) => createHash('sha256').update(bytes);
// The name of a file of the build by what it holds: canal.0123456789.wasm.
const hashedName = (extension, contents) =>
  `canal.${sha256(contents).digest('hex').slice(0, 10)}.${extension}`;
// A digest as the service worker checks it (and as an integrity attribute writes it).
const integrity = (bytes) => `sha256-${sha256(bytes).digest('base64')}`;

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

// The page's scripts and the program's runtime as one minified script, and its source map
// (which names the files it came from).
async function pageScript(web, build) {
  const sources = Object.fromEntries([
    ...PAGE_SCRIPTS.map((name) => [`web/${name}`, readFileSync(join(web, name), 'utf8')]),
    ['canal-runtime.js', readFileSync(join(build, 'canal.js'), 'utf8')],
  ]);
  // One script: its top-level names are its own, but for Module, which the page's tests and
  // benchmarks read.
  const { code, map } = await minify(sources, { ecma: 2020, toplevel: true,
    compress: { passes: 3, top_retain: ['Module'] }, mangle: { reserved: ['Module'] },
    format: { comments: false }, sourceMap: { includeSources: true } });
  return { code, map: JSON.parse(map) };
}

// The style sheet without its comments and the white space between rules and declarations.
// Its strings (grid areas, attribute values) hold none of what that changes, as it checks.
function minifiedCss(css) {
  const bare = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const [string] of bare.matchAll(/"[^"]*"|'[^']*'/g)) {
    if (/[{};]|\s\s|\/\*/.test(string)) throw new Error(`canal.css: cannot minify ${string}`);
  }
  return Buffer.from(bare.replace(/\s+/g, ' ').replace(/\s*([{};])\s*/g, '$1').trim());
}

// The files of the page whose names say what they hold: { css, js, map, wasm }, each with its
// name and contents.
async function hashedFiles(web, build) {
  const css = minifiedCss(readFileSync(join(web, 'canal.css'), 'utf8'));
  const wasm = readFileSync(join(build, 'canal.wasm'));
  const { code, map } = await pageScript(web, build);
  const jsName = hashedName('js', code);
  map.file = jsName;
  return {
    css: { name: hashedName('css', css), contents: css },
    js: { name: jsName, contents: `${code}\n//# sourceMappingURL=${jsName}.map\n` },
    map: { name: `${jsName}.map`, contents: JSON.stringify(map) },
    wasm: { name: hashedName('wasm', wasm), contents: wasm },
  };
}

// index.html with its texts, its files' names and the preview picture's address.
function servedPage(web, texts, files, pageUrl) {
  let page = withTexts(readFileSync(join(web, 'index.html'), 'utf8'), texts);
  page = replaceOnce(page, /<link rel="stylesheet" href="canal\.css">/,
    `<link rel="stylesheet" href="${files.css.name}">`, 'the style sheet');
  page = replaceOnce(page, /<script defer src="canal\.js"><\/script>/,
    `<script defer src="${files.js.name}"></script>`, 'canal.js');
  page = replaceOnce(page, /<link rel="preload" href="canal\.wasm"/,
    `<link rel="preload" href="${files.wasm.name}"`, 'the preload of canal.wasm');
  if (pageUrl) {
    const picture = escapeHtml(new URL('preview.png', pageUrl).href);
    page = replaceOnce(page, /<meta property="og:image" content="preview\.png">/,
      `<meta property="og:image" content="${picture}">\n  ` +
      `<meta property="og:url" content="${escapeHtml(new URL(pageUrl).href)}">`,
      'the preview picture');
  }
  return page;
}

// The service worker of this build: the files it keeps ('./' for the page) and their digests.
async function serviceWorker(web, out, commit, files) {
  const kept = { './': 'index.html' };
  for (const name of [files.js.name, files.css.name, files.wasm.name, ...KEPT_AS_NAMED]) {
    kept[name] = name;
  }
  const digests = Object.fromEntries(Object.entries(kept)
    .map(([address, file]) => [address, integrity(readFileSync(join(out, file)))]));
  const version = `${commit}-${sha256(JSON.stringify(digests)).digest('hex').slice(0, 12)}`;
  const source = readFileSync(join(web, 'sw.js'), 'utf8')
    .replace("'@VERSION@'", () => JSON.stringify(version))
    .replace("'@FILES@'", () => JSON.stringify(digests));
  const { code } = await minify(source, { ecma: 2020, compress: { passes: 2 }, mangle: true,
    format: { comments: false } });
  return { worker: `${code}\n`, version };
}

// The whole page in one file: the style, the script and the program inlined.
function singlePage(web, page, files) {
  const favicon = `data:image/svg+xml;base64,${readFileSync(join(web, 'favicon.svg'))
    .toString('base64')}`;
  const script = files.js.contents.replace(/\n\/\/# sourceMappingURL=.*\n$/, '\n');
  let single = page
    .replace(/\n\s*<meta property="og:image[^>]*>/g, '')
    .replace(/\n\s*<link rel="(?:manifest|preload|apple-touch-icon)"[^>]*>/g, '');
  single = replaceOnce(single, /\n\s*<script defer src="[^"]*"><\/script>/, '', 'the script');
  single = replaceOnce(single, /<link rel="stylesheet" href="[^"]*">/,
    `<style>\n${files.css.contents}</style>`, 'the style sheet');
  single = replaceOnce(single, /href="favicon\.svg"/, `href="${favicon}"`, 'the favicon');
  return replaceOnce(single, /<\/body>/,
    `<script id="canal-wasm" type="application/octet-stream">` +
    `${files.wasm.contents.toString('base64')}</script>\n` +
    `<script>\n${inlineScript(script, 'the script')}</script>\n</body>`, 'the end of the body');
}

async function main([web, build, out, commit, pageUrl]) {
  if (!web || !build || !out || !commit) {
    console.error('usage: node tools/assemble_page.mjs WEB BUILD OUT COMMIT [PAGE_URL]');
    return 2;
  }
  const { TEXTS } = createRequire(import.meta.url)(resolve(web, 'texts.js'));
  mkdirSync(out, { recursive: true });
  const files = await hashedFiles(web, build);
  const page = servedPage(web, TEXTS.uk, files, pageUrl);

  writeFileSync(join(out, 'index.html'), page);
  for (const { name, contents } of Object.values(files)) writeFileSync(join(out, name), contents);
  for (const name of ['favicon.svg', 'manifest.webmanifest']) {
    copyFileSync(join(web, name), join(out, name));
  }
  for (const name of PICTURES) copyFileSync(join(build, 'page', name), join(out, name));
  const { worker, version } = await serviceWorker(web, out, commit, files);
  writeFileSync(join(out, 'sw.js'), worker);
  writeFileSync(join(out, 'canal.html'), singlePage(web, page, files));
  console.log(`${out}: the page (version ${version}) and canal.html`);
  return 0;
}

try {
  process.exitCode = await main(process.argv.slice(2));
} catch (error) {
  console.error(`assemble_page: ${error.message}`);
  process.exitCode = 1;
}
