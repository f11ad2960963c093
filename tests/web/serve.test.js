// The pages' server: what it answers, with which type, and nothing outside its folder
"use strict";
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { serve } = require("./serve");

// Answers one request within five seconds: { status, type, body }
function ask(port, method, address) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, method, path: address, timeout: 5000 }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, type: res.headers["content-type"], body: Buffer.concat(chunks).toString() }));
    });
    req.on("timeout", () => req.destroy(new Error(`no answer to ${method} ${address} in 5 s`)));
    req.on("error", reject);
    req.end();
  });
}

test("serves the folder on 127.0.0.1 and nothing outside it", async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "serve-"));
  const inside = path.join(root, "site");
  fs.mkdirSync(path.join(inside, "examples"), { recursive: true });
  fs.writeFileSync(path.join(inside, "index.html"), "<p>index</p>");
  fs.writeFileSync(path.join(inside, "examples", "a.wasm"), "wasm");
  fs.writeFileSync(path.join(root, "secret"), "secret");
  const server = await serve(inside);
  try {
    assert.strictEqual(server.address().address, "127.0.0.1");
    const port = server.address().port;
    const cases = [
      ["GET", "/", 200, "text/html; charset=utf-8", "<p>index</p>"],
      ["GET", "/examples/a.wasm", 200, "application/wasm", "wasm"],
      ["GET", "/examples/a.wasm?x=1", 200, "application/wasm", "wasm"],
      ["HEAD", "/examples/a.wasm", 200, "application/wasm", ""],
      ["GET", "/missing.html", 404, "text/plain", "not found\n"],
      ["GET", "/examples", 404, "text/plain", "not found\n"],
      ["GET", "/../secret", 404, "text/plain", "not found\n"],
      ["GET", "/%2e%2e/secret", 404, "text/plain", "not found\n"],
      ["GET", "/%E0%A4%A", 400, undefined, ""],
      ["POST", "/", 405, undefined, ""],
    ];
    for (const [method, address, status, type, body] of cases) {
      const got = await ask(port, method, address);
      assert.deepStrictEqual([got.status, got.type, got.body], [status, type, body], `${method} ${address}`);
    }
  } finally {
    server.close();
    fs.rmSync(root, { recursive: true });
  }
});
