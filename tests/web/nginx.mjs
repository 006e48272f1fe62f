// Debian's nginx serving a folder with the README's server block (docs/hosting/nginx-site.conf),
// on 127.0.0.1 and a free port, from a configuration of its own in a temporary folder. The
// server stops by itself after STOP_AFTER_S should the test that started it never stop it.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { freePort } from './serve.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const NGINX_SITE = join(ROOT, 'docs', 'hosting', 'nginx-site.conf');
const BROTLI_MODULE = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';
const STOP_AFTER_S = 900;

// The site's block for `directory` on `port`: its listen and root lines replaced, found once.
function siteFor(directory, port) {
  const site = readFileSync(NGINX_SITE, 'utf8');
  const listen = /listen 127\.0\.0\.1:8000;/;
  const root = /root \/srv\/canal;/;
  if (!listen.test(site) || !root.test(site)) throw new Error(`${NGINX_SITE}: no listen or root`);
  return site.replace(listen, `listen 127.0.0.1:${port};`)
    .replace(root, () => `root ${resolve(directory)};`);
}

// Serves `directory`; resolves to { url, close, log } once nginx answers.
export async function serveWithNginx(directory) {
  const port = await freePort();
  const folder = mkdtempSync(join(tmpdir(), 'canal-nginx-'));
  const temp = (name) => `${name}_temp_path ${join(folder, name)};`;
  writeFileSync(join(folder, 'nginx.conf'), [
    `load_module ${BROTLI_MODULE};`,
    'daemon off;', 'worker_processes 1;', `pid ${join(folder, 'nginx.pid')};`,
    `error_log ${join(folder, 'error.log')};`,
    'events { worker_connections 64; }',
    'http {', '  access_log off;',
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((name) => `  ${temp(name)}`),
    siteFor(directory, port), '}', ''].join('\n'));
  const server = spawn('timeout', [String(STOP_AFTER_S), 'nginx', '-p', folder, '-c',
    join(folder, 'nginx.conf'), '-e', join(folder, 'error.log')], { stdio: 'ignore' });
  const exited = new Promise((done) => server.once('exit', done));
  const log = () => { try { return readFileSync(join(folder, 'error.log'), 'utf8'); } catch { return ''; } };
  const url = `http://127.0.0.1:${port}/`;
  const close = async () => {
    if (server.exitCode === null) server.kill();
    await exited;
    rmSync(folder, { recursive: true, force: true });
  };
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url, { method: 'HEAD' });
      return { url, close, log };
    } catch (error) {
      if (tries === 200 || server.exitCode !== null) {
        const said = log();
        await close();
        throw new Error(`nginx did not start: ${error.message}\n${said}`);
      }
      await new Promise((done) => setTimeout(done, 50));
    }
  }
}
