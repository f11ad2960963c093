#!/usr/bin/env node
// The browser's figures: how long each page of a web build takes to draw its first frame, in
// headless Chromium, against the launcher's page, and how large each game's bundle is
//   node bench/web.js [BUILD_DIR] [RUNS]   (default build-web, 5 runs of each page)
// A page's first frame is the first draw call made in one of its animation frames (what a
// program's boot draws before its loop is no frame), timed from the start of its navigation;
// the runs of every page are interleaved, so drift on the machine falls on all alike. Prints
// Markdown tables: each page's median and range and its ratio to the launcher's median, within
// 1.2x or not, with the share of a second its thread works once running, and each bundle's
// size raw and gzipped, under 1 MB gzipped or not.
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const tests = path.join(__dirname, "..", "tests", "web");
const puppeteer = require(path.join(tests, "node_modules", "puppeteer-core"));
const { serve } = require(path.join(tests, "serve"));

const LAUNCHER = "orrery-test.html";
const SECONDS = 30;        // For a page to draw, or it counts as failed
const FRAMEGOAL = 1.2;     // Each page's first frame against the launcher's page's
const BUNDLEGOAL = 1e6;    // Bytes of a game's bundle, gzipped

// The first draw call inside an animation frame, as performance.now() has it
function watch() {
  let inframe = false;
  window.orreryfirst = null;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    inframe = true;
    try {
      cb(t);
    } finally {
      inframe = false;
    }
  });
  const drawn = () => {
    if (inframe && window.orreryfirst === null) window.orreryfirst = performance.now();
  };
  for (const gl of [WebGLRenderingContext, typeof WebGL2RenderingContext === "undefined" ? null : WebGL2RenderingContext]) {
    if (gl === null) continue;
    for (const name of ["drawArrays", "drawElements", "clear"]) {
      const call = gl.prototype[name];
      gl.prototype[name] = function (...args) {
        drawn();
        return call.apply(this, args);
      };
    }
  }
}

async function firstframe(browser, address) {
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1000, height: 800 });
    await page.evaluateOnNewDocument(watch);
    await page.goto(address, { waitUntil: "load", timeout: SECONDS * 1000 });
    await page.waitForFunction(() => window.orreryfirst !== null || (window.orrery && window.orrery.state === "failed"),
      { timeout: SECONDS * 1000, polling: 10 });
    const got = await page.evaluate(() => ({ at: window.orreryfirst, state: window.orrery.state, error: window.orrery.error }));
    if (got.at === null) throw new Error(`${address}: ${got.state} ${got.error}`);
    return got.at;
  } finally {
    await page.close();
  }
}

// The share of a second the page's thread works once the page has run a second
async function busy(browser, address) {
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(address, { waitUntil: "load", timeout: SECONDS * 1000 });
    await page.waitForFunction(() => window.orrery && window.orrery.state !== "loading", { timeout: SECONDS * 1000 });
    await new Promise((r) => setTimeout(r, 1000));
    const before = await page.metrics();
    const started = Date.now();
    await new Promise((r) => setTimeout(r, 1000));
    const after = await page.metrics();
    return (after.TaskDuration - before.TaskDuration) / ((Date.now() - started) / 1000);
  } finally {
    await page.close();
  }
}

const median = (list) => {
  const s = list.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const mb = (bytes) => (bytes / 1e6).toFixed(2);

async function main() {
  const [dir = "build-web", runs = "5"] = process.argv.slice(2);
  const root = path.resolve(dir);
  const index = fs.readFileSync(path.join(root, "index.html"), "utf8");
  const pages = [...index.matchAll(/<li><a href="([^"]+)">/g)].map((m) => m[1]);
  if (!pages.includes(LAUNCHER)) throw new Error(`${dir}/index.html links no ${LAUNCHER}`);
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.ORRERY_CHROMIUM || "/usr/bin/chromium", headless: true, args });
  const times = Object.fromEntries(pages.map((p) => [p, []]));
  const working = {};
  try {
    // One page loaded first and thrown away: the browser's own start is no page's
    await firstframe(browser, base + LAUNCHER);
    for (let r = 0; r < Number(runs); r++) {
      const order = pages.slice().sort(() => Math.random() - 0.5);
      for (const p of order) times[p].push(await firstframe(browser, base + p));
    }
    for (const p of pages) working[p] = await busy(browser, base + p);
  } finally {
    await browser.close();
    server.close();
  }
  const launcher = median(times[LAUNCHER]);
  console.log(`| page | first drawn frame, median of ${runs} (range) | against the launcher's page | within ${FRAMEGOAL}x | thread busy, running |`);
  console.log("| --- | ---: | ---: | --- | ---: |");
  for (const p of pages) {
    const t = times[p];
    const ratio = median(t) / launcher;
    console.log(`| ${p} | ${median(t).toFixed(0)} ms (${Math.min(...t).toFixed(0)}–${Math.max(...t).toFixed(0)}) | ${ratio.toFixed(2)} | ${ratio <= FRAMEGOAL ? "met" : "missed"} | ${(working[p] * 100).toFixed(0)}% |`);
  }
  console.log("");
  console.log(`| bundle | raw | gzipped (each file) | under ${mb(BUNDLEGOAL)} MB gzipped |`);
  console.log("| --- | ---: | ---: | --- |");
  const zips = [];
  const look = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const f = path.join(d, e.name);
      if (!e.isDirectory() || e.name === "portal" || e.name === "CMakeFiles") continue;
      if (e.name.endsWith(".bundle")) zips.push(f);
      else look(f);
    }
  };
  look(root);
  for (const b of zips.sort()) {
    let raw = 0, gz = 0;
    for (const f of fs.readdirSync(b)) {
      const bytes = fs.readFileSync(path.join(b, f));
      raw += bytes.length;
      gz += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    console.log(`| ${path.basename(b, ".bundle")} | ${mb(raw)} MB | ${mb(gz)} MB | ${gz < BUNDLEGOAL ? "met" : "missed"} |`);
  }
}

main().catch((e) => {
  console.error(`bench/web.js: ${e.stack || e}`);
  process.exit(1);
});
