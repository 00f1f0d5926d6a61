// Serves the built page (build-web/) over HTTP, or HTTPS given a certificate and its key:
// scripts/web for playing, the tests for testing. Files of the folder only: a path that would
// leave it is refused. `server.root` may be set to another folder (a test's second build).
import http from 'node:http';
import https from 'node:https';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.woff2': 'font/woff2',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// What is worth compressing (the pictures and fonts are already), and how: Brotli where the
// browser takes it, else gzip. Each file is compressed once per version (its tag).
const packed = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest']);
const compressed = new Map();  // file -> {tag, br, gzip}
function encodingFor(req, file) {
  if (!packed.has(path.extname(file))) return null;
  const accepted = String(req.headers['accept-encoding'] || '').split(',')
                       .map((e) => e.trim().split(';')[0]);
  return accepted.includes('br') ? 'br' : accepted.includes('gzip') ? 'gzip' : null;
}
function compress(file, tag, bytes, encoding) {
  let entry = compressed.get(file);
  if (!entry || entry.tag !== tag) compressed.set(file, entry = {tag});
  if (!entry[encoding])
    entry[encoding] = encoding === 'br'
        ? zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 9}})
        : zlib.gzipSync(bytes, {level: 9});
  return entry[encoding];
}

export function serve(root, host, port, tls = null) {
  const handler = (req, res) => {
    const base = path.resolve(server.root);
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
      // Every load asks again (a new build shows at once) and an unchanged file is not sent;
      // what the browser keeps between visits it may keep compiled too (the wasm's code cache
      // goes with its cached response, and needs no more than this).
      // (A compressed copy is a representation of its own, with a tag of its own.)
      const encoding = encodingFor(req, file);
      const version = `${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}`;
      const tag = `"${version}${encoding ? '-' + encoding : ''}"`;
      const head = {'Cache-Control': 'no-cache', ETag: tag};
      if (packed.has(path.extname(file))) head.Vary = 'Accept-Encoding';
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
        if (encoding) {
          bytes = compress(file, version, bytes, encoding);
          head['Content-Encoding'] = encoding;
        }
        res.writeHead(200, head);
        res.end(bytes);
      });
    });
  };
  const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
  server.root = root;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// node serve.mjs DIR HOST PORT [CERT KEY]
if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, host = '127.0.0.1', port = '8080', cert, key] = process.argv.slice(2);
  let tls = null;
  if (cert) {
    try {
      tls = {cert: fs.readFileSync(cert), key: fs.readFileSync(key)};
    } catch (e) {
      console.error(`Zephyra: the certificate or its key cannot be read: ${e.message}`);
      process.exit(1);
    }
  }
  let server;
  try {
    server = await serve(root, host, Number(port), tls);
  } catch (e) {
    console.error(`Zephyra: cannot serve on ${host}:${port}: ${e.message}`);
    process.exit(1);
  }
  const scheme = tls ? 'https' : 'http';
  const where = host === '0.0.0.0' ? 'every address of this machine' : host;
  console.log(`Zephyra: serving ${root} on ${scheme}://${host}:${server.address().port}/ (${where})`);
  if (host === '0.0.0.0') {
    const addrs = Object.values(os.networkInterfaces()).flat()
                      .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
    for (const a of addrs) console.log(`  from a phone on the same network: ${scheme}://${a}:${server.address().port}/`);
    if (!tls)
      console.log('  (a phone installs the page only from a secure origin: serve with --tls CERT KEY)');
  }
}
