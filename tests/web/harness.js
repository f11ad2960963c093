// Runs orrery's web pages in headless Chromium, one browser for a file of cases, and
// checks what each prints, what its canvas shows and how it answers input
//   node harness.js ROOT CASES.json   (ROOT: the web build folder the pages are in)
//
// A case: { "name", "page" (path under ROOT), "query" (the program's arguments, as the
// page takes them), "scale" (the device pixel ratio, default 1), "viewport" ([w, h], default
// [1000, 800]), "block" (address endings whose fetch fails), "missing" (address
// endings answered 404), "fails" (a pattern: the case passes only if it fails with a
// message matching it), "steps" }. The steps run in order, each waiting up to "seconds" (default 20):
//   { "lines": [...] }        the next lines of standard output are exactly these;
//                             raylib's own INFO/WARNING/... lines are passed over;
//                             with "unordered": true, these in any order
//   { "match": "pattern" }    a line of standard output from here on matches the
//                             pattern; the lines before it are passed over
//   { "rate": { "line", "rate", "within" } } the next line matches the pattern "line",
//                             whose groups are ticks, dropped and seconds; ticks plus
//                             dropped over seconds lies within that fraction of rate
//   { "err": "pattern" }      some line of standard error matches the pattern
//   { "pixels": [{ "at": [x, y], "rgb": [r, g, b] }] } canvas pixels (within 2 a channel)
//   { "ink": { "x": [lo, hi], "y": [lo, hi], "bottom": b, "width": w } } the box around
//                             everything not white starts in those ranges, ends below b
//                             and is wider than w
//   { "size": [w, h] }        the canvas is w by h pixels on the page
//   { "title": "text" }       the page's title, which the program's window title sets
//   { "key": "Space" }        a key pressed and released
//   { "click": [x, y] }       the left button pressed and released there on the canvas
//   { "type": "text" }        each character pressed and released in turn, any character
//   { "save": "FILE" }        the canvas and the output below it saved as a PNG
//   { "pad": { "index", "id", "buttons": [...], "axes": [...], "hold", "connected" } }
//                             gamepad "index" (0 to 3) reads as connected (unless
//                             "connected" is false), holding the buttons listed by the Gamepad
//                             API's standard numbers, its axes as given (0 otherwise); with
//                             "hold", the buttons are let go after that many milliseconds;
//                             each state lasts two of the page's frames, so a frame reads it
//                             Needs the case's "gamepads": true, which puts a page script's
//                             pads in place of navigator.getGamepads before the page loads
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = (() => {
  try {
    return require("puppeteer-core");
  } catch {
    console.error("harness: puppeteer-core is not installed here: scripts/setup installs it (npm ci in tests/web)");
    process.exit(1);
  }
})();
const { decode } = require("./png");
const { serve } = require("./serve");

const CHROMIUM = "/usr/bin/chromium";
const LOADSECONDS = 30;  // For the page to start its program
const STEPSECONDS = 20;  // For a step, unless it says otherwise
const HOLD = 60;         // Milliseconds between a key's or button's press and release
const RAYLIB = /^(INFO|WARNING|ERROR|DEBUG|TRACE): /;

class failure extends Error {}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
class expired extends failure {}  // A wait ran out of time

// Polls `probe` until it returns a value other than undefined, or fails with what
// `waited` says was waited for once `seconds` are gone
async function until(probe, seconds, waited) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const got = await probe();
    if (got !== undefined) return got;
    if (Date.now() > deadline) throw new expired(`${waited}, waited ${seconds} s`);
    await sleep(50);
  }
}

async function state(page) {
  return page.evaluate(() => {
    const o = window.orrery;
    return { state: o.state, error: o.error, out: o.out.slice(), err: o.err.slice() };
  });
}

// Throws if the program has failed; otherwise its own lines of standard output
async function lines(page) {
  const s = await state(page);
  if (s.state === "failed") throw new failure(`the program failed: ${s.error}`);
  return s.out.filter((l) => !RAYLIB.test(l));
}

async function canvasbox(page) {
  const box = await (await page.$("#canvas")).boundingBox();
  if (box === null || box.width === 0 || box.height === 0) throw new failure("the canvas has no size: no window was opened");
  return box;
}

async function pixels(page) {
  const box = await canvasbox(page);
  const png = await page.screenshot({ clip: box, type: "png", captureBeyondViewport: false });
  return decode(Buffer.from(png));
}

function at(image, x, y) {
  const i = (y * image.width + x) * 4;
  return [image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]];
}

// Whether every pixel is alike: nothing was ever drawn
function blank(image) {
  const first = at(image, 0, 0).join();
  for (let y = 0; y < image.height; y += 4)
    for (let x = 0; x < image.width; x += 4) if (at(image, x, y).join() !== first) return false;
  return true;
}

function describe(image) {
  return blank(image) ? ` (the canvas never drew: every pixel is ${at(image, 0, 0).join(",")})` : "";
}

// Waits until `check(image)` returns no complaint; fails with the last complaint
async function canvasuntil(page, seconds, check) {
  let complaint = "";
  try {
    await until(async () => {
      await lines(page);
      const image = await pixels(page);
      complaint = check(image);
      return complaint === "" ? true : undefined;
    }, seconds, "the canvas");
  } catch (e) {
    if (e instanceof expired && complaint !== "") throw new failure(`${complaint}, waited ${seconds} s`);
    throw e;
  }
}

function pixelcheck(wanted) {
  return (image) => {
    const wrong = [];
    for (const { at: [x, y], rgb } of wanted) {
      if (x >= image.width || y >= image.height) {
        wrong.push(`(${x},${y}) lies outside the ${image.width}x${image.height} canvas`);
        continue;
      }
      const got = at(image, x, y);
      if (got.some((v, i) => Math.abs(v - rgb[i]) > 2)) wrong.push(`(${x},${y}) is ${got.join(",")}, not ${rgb.join(",")}`);
    }
    return wrong.length === 0 ? "" : wrong.join("; ") + describe(image);
  };
}

function inkcheck(want) {
  return (image) => {
    let left = Infinity, top = Infinity, right = -1, bottom = -1;
    for (let y = 0; y < image.height; y++)
      for (let x = 0; x < image.width; x++) {
        if (!at(image, x, y).some((v) => v < 230)) continue;
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    if (right < 0) return "no ink on the canvas" + describe(image);
    const box = `ink at ${right - left + 1}x${bottom - top + 1}+${left}+${top}`;
    const inside = (v, [lo, hi]) => v >= lo && v < hi;
    const ok = inside(left, want.x) && inside(top, want.y) && bottom + 1 > want.bottom && right - left + 1 > want.width;
    return ok ? "" : box + describe(image);
  };
}

// A wait for output that, should it run out, also tells what the program printed from
// line `from` on
async function telling(page, from, wait) {
  try {
    return await wait;
  } catch (e) {
    if (!(e instanceof expired)) throw e;
    throw new failure(`${e.message}; the program printed: ${JSON.stringify((await lines(page)).slice(from))}`);
  }
}

// The program's next line of output, once it is there
async function nextline(page, cursor, pattern, seconds) {
  const line = await until(async () => {
    const out = await lines(page);
    return out.length > cursor.line ? out[cursor.line] : undefined;
  }, seconds, `a line matching /${pattern}/ after ${cursor.line}`);
  cursor.line++;
  return line;
}

// Types one character. Puppeteer knows the keys of a US keyboard; any other character goes
// to the browser as a key carrying its text, as a keyboard that has it would send it
async function typechar(page, ch) {
  if (ch.codePointAt(0) < 128) {
    await page.keyboard.press(ch, { delay: HOLD });
    return;
  }
  const cdp = await page.createCDPSession();
  try {
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch, unmodifiedText: ch });
    await sleep(HOLD);
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch });
  } finally {
    await cdp.detach();
  }
}

// Runs one step; `cursor.line` counts the program's lines already matched
async function step(page, s, cursor) {
  const seconds = s.seconds || STEPSECONDS;
  if (s.lines) {
    const want = s.lines;
    const got = await telling(page, cursor.line, until(async () => {
      const out = await lines(page);
      return out.length >= cursor.line + want.length ? out.slice(cursor.line, cursor.line + want.length) : undefined;
    }, seconds, `${want.length} more lines of output after ${cursor.line}`));
    cursor.line += want.length;
    const order = (list) => (s.unordered ? list.slice().sort() : list);
    const [g, w] = [order(got), order(want)];
    const wrong = g.findIndex((l, i) => l !== w[i]);
    if (wrong >= 0 && s.unordered) throw new failure(`output lines ${JSON.stringify(got)}, not ${JSON.stringify(want)} in any order`);
    if (wrong >= 0) throw new failure(`output line ${cursor.line - want.length + wrong + 1} is ${JSON.stringify(got[wrong])}, not ${JSON.stringify(want[wrong])}`);
  } else if (s.match) {
    const pattern = new RegExp(s.match);
    const found = await telling(page, cursor.line, until(async () => {
      const at = (await lines(page)).findIndex((l, i) => i >= cursor.line && pattern.test(l));
      return at >= 0 ? at : undefined;
    }, seconds, `a line matching /${s.match}/ after ${cursor.line}`));
    cursor.line = found + 1;
  } else if (s.rate) {
    const line = await nextline(page, cursor, s.rate.line, seconds);
    const m = new RegExp(s.rate.line).exec(line);
    if (m === null) throw new failure(`${JSON.stringify(line)} does not match /${s.rate.line}/`);
    const [ticks, dropped, secs] = m.slice(1, 4).map(Number);
    const rate = (ticks + dropped) / secs;
    if (!(Math.abs(rate - s.rate.rate) <= s.rate.within * s.rate.rate))
      throw new failure(`${JSON.stringify(line)}: ${rate.toFixed(2)} ticks a second, not within ${s.rate.within * 100}% of ${s.rate.rate}`);
  } else if (s.err) {
    const pattern = new RegExp(s.err);
    await until(async () => {
      await lines(page);
      return (await state(page)).err.some((l) => pattern.test(l)) ? true : undefined;
    }, seconds, `a line of standard error matching /${s.err}/`);
  } else if (s.pixels) {
    await canvasuntil(page, seconds, pixelcheck(s.pixels));
  } else if (s.ink) {
    await canvasuntil(page, seconds, inkcheck(s.ink));
  } else if (s.size) {
    const box = await canvasbox(page);
    if (box.width !== s.size[0] || box.height !== s.size[1])
      throw new failure(`the canvas is ${box.width}x${box.height}, not ${s.size[0]}x${s.size[1]}`);
  } else if (s.title !== undefined) {
    const title = await page.title();
    if (title !== s.title) throw new failure(`the page is titled ${JSON.stringify(title)}, not ${JSON.stringify(s.title)}`);
  } else if (s.key) {
    await page.keyboard.down(s.key);
    await sleep(HOLD);
    await page.keyboard.up(s.key);
  } else if (s.click) {
    const box = await canvasbox(page);
    await page.mouse.move(box.x + s.click[0], box.y + s.click[1]);
    await page.mouse.down();
    await sleep(HOLD);
    await page.mouse.up();
  } else if (s.type !== undefined) {
    for (const ch of s.type) await typechar(page, ch);
  } else if (s.pad) {
    const setpad = (p, buttons) =>
      page.evaluate((p, buttons) => {
        window.orrerypads[p.index] = p.connected === false ? null : {
          id: p.id || "Test pad", index: p.index, connected: true, mapping: "standard", timestamp: performance.now(),
          axes: [0, 1, 2, 3].map((a) => (p.axes && p.axes[a]) || 0),
          buttons: Array.from({ length: 17 }, (_, b) => {
            const held = buttons.includes(b);
            return { pressed: held, touched: held, value: held ? 1 : 0 };
          }),
        };
      }, p, buttons);
    // The program reads pads once a frame, and a loaded machine's frames come late: each
    // state stays for two of the page's frames at least, so a frame reads it
    const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await setpad(s.pad, s.pad.buttons || []);
    if (s.pad.hold) {
      await sleep(s.pad.hold);
      await frames();
      await setpad(s.pad, []);
    }
    await frames();
  } else if (s.audio) {
    // The state of the page's audio context, as raylib's miniaudio made it
    let now = "unknown";
    await until(async () => {
      now = await page.evaluate(() => {
        const m = window.miniaudio;
        const d = m && m.devices.find((x) => x != null);
        return d ? d.webaudio.state : "none";
      });
      return now === s.audio ? true : undefined;
    }, seconds, `the page's audio context to be ${s.audio}`).catch((e) => {
      throw new failure(`${e.message}: it is ${now}`);
    });
  } else if (s.heard) {
    // Sound reaching the page's output, through the analyser the case's listen put there
    await until(async () => {
      const peak = await page.evaluate(() => Math.max(0, ...(window.orreryanalysers || []).map((a) => {
        const samples = new Float32Array(a.fftSize);
        a.getFloatTimeDomainData(samples);
        return Math.max(...samples.map(Math.abs));
      })));
      return peak > s.heard ? true : undefined;
    }, seconds, `a sound above ${s.heard} at the page's output`);
  } else if (s.save) {
    const box = await canvasbox(page);
    const below = await (await page.$("#output")).boundingBox();
    await page.screenshot({ path: s.save, clip: { x: box.x, y: box.y, width: box.width, height: below.y + below.height - box.y } });
  } else {
    throw new Error(`unknown step ${JSON.stringify(s)}`);
  }
}

async function run(browser, base, c) {
  const page = await browser.newPage();
  try {
    const [width, height] = c.viewport || [1000, 800];
    await page.setViewport({ width, height, deviceScaleFactor: c.scale || 1 });
    if (c.block || c.missing) {
      const matches = (list, r) => (list || []).some((end) => new URL(r.url()).pathname.endsWith(end));
      await page.setRequestInterception(true);
      page.on("request", (r) => {
        if (matches(c.block, r)) r.abort();
        else if (matches(c.missing, r)) r.respond({ status: 404, contentType: "text/plain", body: "not found\n" });
        else r.continue();
      });
    }
    // An analyser on everything the page sends to its speakers
    if (c.listen) {
      await page.evaluateOnNewDocument(() => {
        window.orreryanalysers = [];
        const connect = AudioNode.prototype.connect;
        AudioNode.prototype.connect = function (target, ...rest) {
          if (target instanceof AudioDestinationNode) {
            const analyser = target.context.createAnalyser();
            window.orreryanalysers.push(analyser);
            connect.call(this, analyser);
          }
          return connect.call(this, target, ...rest);
        };
      });
    }
    if (c.gamepads) {
      await page.evaluateOnNewDocument(() => {
        window.orrerypads = [null, null, null, null];
        navigator.getGamepads = () => window.orrerypads.slice();
      });
    }
    const address = `${base}${c.page}${c.query ? "?" + c.query : ""}`;
    const response = await page.goto(address, { waitUntil: "load", timeout: LOADSECONDS * 1000 });
    if (!response || !response.ok()) throw new failure(`${address} answered ${response ? response.status() : "nothing"}`);
    await until(async () => {
      const s = await state(page);
      if (s.state === "failed") throw new failure(`the page failed to start: ${s.error}`);
      return s.state === "running" ? true : undefined;
    }, LOADSECONDS, "the program to start (its wasm to load)");
    const cursor = { line: 0 };
    for (const s of c.steps || []) await step(page, s, cursor);
  } finally {
    await page.close();
  }
}

async function main() {
  const [root, casefile] = process.argv.slice(2);
  if (!root || !casefile) {
    console.error("usage: node harness.js ROOT CASES.json");
    process.exit(2);
  }
  const cases = JSON.parse(fs.readFileSync(casefile, "utf8"));
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // Every call into the browser has a limit too, so a stuck page fails its case, never hangs
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, args, timeout: LOADSECONDS * 1000, protocolTimeout: LOADSECONDS * 1000,
  });
  let failed = 0;
  try {
    for (const c of cases) {
      const started = Date.now();
      let problem = null;
      try {
        await run(browser, base, c);
      } catch (e) {
        problem = e instanceof failure ? e.message : e.stack || String(e);
      }
      let note = "";
      if (c.fails) {
        if (problem === null) {
          problem = `passed, but should have failed with a message matching /${c.fails}/`;
        } else if (new RegExp(c.fails).test(problem)) {
          note = `: failed as it should, "${problem}"`;
          problem = null;
        } else {
          problem = `failed with "${problem}", not a message matching /${c.fails}/`;
        }
      }
      const took = ((Date.now() - started) / 1000).toFixed(1);
      if (problem === null) {
        console.log(`ok ${c.name} (${took} s)${note}`);
      } else {
        failed++;
        console.log(`FAIL ${c.name} (${took} s): ${problem}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${path.basename(casefile)}: ${cases.length - failed} passed, ${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}

main().catch((e) => {
  console.error(`harness: ${e.stack || e}`);
  process.exit(1);
});
