// Serves the built page (build-web/) over HTTP: scripts/web for playing, the tests for testing.
// Files of the folder only: a path that would leave it is refused.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.woff2': 'font/woff2',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

export function serve(root, host, port) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end();
        return;
      }
      // Every load asks again (a new build shows at once) and an unchanged file is not sent.
      const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const head = {'Cache-Control': 'no-cache', ETag: tag};
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, head).end();
        return;
      }
      fs.readFile(file, (err2, bytes) => {
        if (err2) {
          res.writeHead(404).end();
          return;
        }
        head['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
        res.writeHead(200, head);
        res.end(bytes);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// node serve.mjs DIR HOST PORT
if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serve(root, host, Number(port));
  const where = host === '0.0.0.0' ? 'every address of this machine' : host;
  console.log(`Zephyra: serving ${root} on http://${host}:${server.address().port}/ (${where})`);
}
