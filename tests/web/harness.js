#!/usr/bin/env node
// Runs orrery's web pages in headless Chromium, one browser for a file of cases, and
// checks what each prints, what its canvas shows and how it answers input
//   node harness.js [ROOT] CASES.json   (ROOT: the web build folder the pages are in,
//                                        the current folder if not given)
// Installed with orrery as the package orrery-webtest, whose command it is:
//   npx orrery-webtest [ROOT] CASES.json
// It drives Debian's Chromium (/usr/bin/chromium, or the one ORRERY_CHROMIUM names) through
// puppeteer-core, and never downloads a browser.
//
// A case: { "name", "page" (path under ROOT), "query" (the program's arguments, as the
// page takes them), "scale" (the device pixel ratio, default 1), "viewport" ([w, h], default
// [1000, 800], or puppeteer's own settings: touch, a phone), "block" (address endings whose
// fetch fails), "missing" (address endings answered 404), "fails" (a pattern: the case passes
// only if it fails with a message matching it), "frame"
// ([w, h]: the page inside an iframe of that size), "file" (opened from the disk, not
// served), "state" (what the page must reach before the steps, default "running"), "steps" }.
// Positions are the program's own pixels, mapped to the canvas wherever the page put it and
// however it scaled it; with the case's "view": true, a pointer's positions (click, move,
// tap) are the virtual pixels of the program's orrery::view, through its letterbox. The steps run in order, each waiting up to "seconds" (default 20):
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
//   { "size": [w, h] }        the program's canvas is w by h pixels, once it settles (a
//                             page resized takes its new size at its next event)
//   { "backing": [w, h] }     the canvas element holds w by h pixels (twice the program's
//                             size, say, for one drawing at a pixel ratio of 2)
//   { "box": [x, y, w, h] }   the canvas lies there on the page, in CSS pixels (within 1)
//   { "scroll": [x, y] }      the page is scrolled that far
//   { "plain": true }         the page is the one to publish: no status line, no output, and
//                             nothing below the canvas's stage to scroll to
//   { "state": "ended" }      window.orrery.state becomes that (a page that fails instead
//                             fails the step at once)
//   { "text": "pattern" }     the page's visible text matches the pattern
//   { "total": { "line", "sum": [a, b] } } the lines from here on matching "line", whose two
//                             groups are numbers, add up to a and b
//   { "title": "text" }       the page's title, which the program's window title sets
//   { "key": "Space" }        a key pressed and released
//   { "hold": "ArrowLeft", "for": s } a key held down for s seconds, then released; with
//                             "until": "pattern" instead, held until a line of standard
//                             output from here on matches the pattern (within "seconds"),
//                             a line the steps after it still read
//   { "click": [x, y] }       the left button pressed and released there on the canvas
//   { "button": "down" }      the left button pressed ("up": released) where the pointer is
//   { "move": [x, y], "moves": n, "over": s } the pointer moved there in n even moves over s
//                             seconds (default one move)
//   { "wheel": [x, y] }       the wheel turned x steps left and y steps up, a step an event
//   { "tap": [x, y] }         a finger's tap there (a case with a touch viewport)
//   { "compose": "text" }     text composed by an input method and committed
//   { "hide": s }             another tab in front for s seconds, then this one again
//   { "resize": [w, h] }      the browser's window made w by h, at the same pixel ratio
//   { "busy": [fraction, s] } over s seconds the page's thread works less than that fraction
//                             of the time (a page that waits inside its frames never rests)
//   { "type": "text" }        each character pressed and released in turn, any character
//   { "save": "FILE" }        the canvas and the output below it saved as a PNG
//   { "file": "PATH", "text": "..." } the page's file at PATH holds exactly that text; with
//                             "holds": "pattern" instead, a line of it matches the pattern
//   { "audio": "running" }    the page's audio context is in that state ("suspended" before
//                             the page's first gesture); "closed" once every audio context
//                             the page made has closed, as a program's end closes its own
//   { "heard": level }        a sample above level (0 to 1) reaches the page's output
//   { "silent": [level, s] }  none above level does for s seconds
//                             Both need the case's "listen": true, which puts a meter
//                             before the page's speakers
//   { "reload": true }        the page loaded again, its program started afresh; the
//                             lines are counted from its new start
//   { "open": "query" }       the same page opened in a new tab with that query, which the
//                             steps after it drive, until
//   { "tab": N }              tab N (0 the case's first) brought to the front and driven
//   { "pad": { "index", "id", "buttons": [...], "axes": [...], "hold", "connected" } }
//                             gamepad "index" (0 to 3) reads as connected (unless
//                             "connected" is false), holding the buttons listed by the Gamepad
//                             API's standard numbers, its axes as given (0 otherwise); with
//                             "hold", the buttons are let go after that many milliseconds;
//                             each state lasts until the program has read it in two of
//                             its frames
//                             Needs the case's "gamepads": true, which puts a page script's
//                             pads in place of navigator.getGamepads before the page loads
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = (() => {
  try {
    return require("puppeteer-core");
  } catch {
    console.error("harness: puppeteer-core is not installed here: scripts/setup installs it (npm ci in tests/web);" +
      " a game installs orrery-webtest with npm install --no-save --install-links PREFIX/share/orrery/web");
    process.exit(1);
  }
})();
const { decode } = require("./png");
const { serve } = require("./serve");

const CHROMIUM = process.env.ORRERY_CHROMIUM || "/usr/bin/chromium";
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

// The loudest sample that reached the page's output since the last time this asked, through
// the meters the case's listen put there: each sees every sample, however late the asking
async function loudest(doc) {
  return look(doc, async () => {
    const meters = await Promise.all(window.orrerymeters || []);
    const peaks = await Promise.all(meters.map((m) => new Promise((answer, fail) => {
      const late = setTimeout(() => fail(new Error("a meter gave no reading within 5 s")), 5000);
      m.port.onmessage = (e) => { clearTimeout(late); answer(e.data); };
      m.port.postMessage("read");
    })));
    return Math.max(0, ...peaks);
  });
}

// Looks at the page without a gesture: puppeteer's evaluate counts as one, and a page given
// one may start its audio, which a page only looked at never may. The main frame's only: a
// frame's cases never ask about its audio.
const sessions = new WeakMap();
async function look(doc, fn) {
  const page = typeof doc.page === "function" ? doc.page() : doc;  // A frame, or a page
  if (doc !== page && doc !== page.mainFrame()) return doc.evaluate(fn);
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const r = await sessions.get(page).send("Runtime.evaluate",
    { expression: `(${fn})()`, returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text);
  return r.result.value;
}

async function state(doc) {
  return look(doc, () => {
    const o = window.orrery;
    return { state: o.state, error: o.error, out: o.out.slice(), err: o.err.slice() };
  });
}

// Throws if the program has failed; otherwise its own lines of standard output
async function lines(doc) {
  const s = await state(doc);
  if (s.state === "failed") throw new failure(`the program failed: ${s.error}`);
  return s.out.filter((l) => !RAYLIB.test(l));
}

async function canvasbox(doc) {
  const box = await (await doc.$("#canvas")).boundingBox();
  if (box === null || box.width === 0 || box.height === 0) throw new failure("the canvas has no size: no window was opened");
  return box;
}

// The program's canvas in its own pixels, its window's, whatever the pixel ratio it draws at
async function canvassize(doc) {
  return doc.evaluate(() => {
    const c = document.getElementById("canvas");
    const ratio = window.Module.pixelratio || 1;
    return [c.width / ratio, c.height / ratio];
  });
}

// The canvas as the page shows it, with the program's size: at() reads a program pixel
async function pixels(doc) {
  const box = await canvasbox(doc);
  const png = await doc.page().screenshot({ clip: box, type: "png", captureBeyondViewport: false });
  const image = decode(Buffer.from(png));
  [image.w, image.h] = await canvassize(doc);
  return image;
}

// A program pixel read at its middle, wherever the page's scale put it
function at(image, x, y) {
  const px = Math.min(image.width - 1, Math.floor(((x + 0.5) * image.width) / image.w));
  const py = Math.min(image.height - 1, Math.floor(((y + 0.5) * image.height) / image.h));
  const i = (py * image.width + px) * 4;
  return [image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]];
}

// Where program pixel (x, y) lies on the page; in virtual pixels when the case says "view",
// mapped to the window through the area the program's view last drew into (Module.orreryview)
let virtualpixels = false;
async function onpage(doc, [x, y]) {
  if (virtualpixels) {
    const v = await until(() => look(doc, () => window.Module.orreryview), STEPSECONDS,
      "the program's view to draw (the case says \"view\")");
    [x, y] = [v[0] + (x * v[2]) / v[4], v[1] + (y * v[3]) / v[5]];
  }
  const box = await canvasbox(doc);
  const [w, h] = await canvassize(doc);
  return [box.x + (x * box.width) / w, box.y + (y * box.height) / h];
}

// Whether every pixel is alike: nothing was ever drawn
function blank(image) {
  const first = at(image, 0, 0).join();
  for (let y = 0; y < image.h; y += 4)
    for (let x = 0; x < image.w; x += 4) if (at(image, x, y).join() !== first) return false;
  return true;
}

function describe(image) {
  return blank(image) ? ` (the canvas never drew: every pixel is ${at(image, 0, 0).join(",")})` : "";
}

// Waits until `check(image)` returns no complaint; fails with the last complaint
async function canvasuntil(doc, seconds, check) {
  let complaint = "";
  try {
    await until(async () => {
      await lines(doc);
      const image = await pixels(doc);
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
      if (x >= image.w || y >= image.h) {
        wrong.push(`(${x},${y}) lies outside the ${image.w}x${image.h} canvas`);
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
    for (let y = 0; y < image.h; y++)
      for (let x = 0; x < image.w; x++) {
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
async function telling(doc, from, wait) {
  try {
    return await wait;
  } catch (e) {
    if (!(e instanceof expired)) throw e;
    throw new failure(`${e.message}; the program printed: ${JSON.stringify((await lines(doc)).slice(from))}`);
  }
}

// The program's next line of output, once it is there
async function nextline(doc, cursor, pattern, seconds) {
  const line = await until(async () => {
    const out = await lines(doc);
    return out.length > cursor.line ? out[cursor.line] : undefined;
  }, seconds, `a line matching /${pattern}/ after ${cursor.line}`);
  cursor.line++;
  return line;
}

// Waits for a line of standard output from cursor.line on that matches `pattern`, and moves
// the cursor past it
async function matching(doc, cursor, pattern, seconds) {
  const re = new RegExp(pattern);
  const found = await telling(doc, cursor.line, until(async () => {
    const at = (await lines(doc)).findIndex((l, i) => i >= cursor.line && re.test(l));
    return at >= 0 ? at : undefined;
  }, seconds, `a line matching /${pattern}/ after ${cursor.line}`));
  cursor.line = found + 1;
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

// Turns the wheel one step at a time, each a mouse wheel's notch of 100 pixels; the browser
// counts down and right as positive
async function wheel(page, [x, y]) {
  for (let i = 0; i < Math.abs(x); i++) await page.mouse.wheel({ deltaX: x > 0 ? -100 : 100 });
  for (let i = 0; i < Math.abs(y); i++) await page.mouse.wheel({ deltaY: y > 0 ? -100 : 100 });
}

// Runs one step in `doc` (a frame; its page takes the input); `cursor.line` counts the
// program's lines already matched, `cursor.at` is where the pointer is, in program pixels
async function step(doc, s, cursor) {
  const seconds = s.seconds || STEPSECONDS;
  const page = doc.page();
  if (s.lines) {
    const want = s.lines;
    const got = await telling(doc, cursor.line, until(async () => {
      const out = await lines(doc);
      return out.length >= cursor.line + want.length ? out.slice(cursor.line, cursor.line + want.length) : undefined;
    }, seconds, `${want.length} more lines of output after ${cursor.line}`));
    cursor.line += want.length;
    const order = (list) => (s.unordered ? list.slice().sort() : list);
    const [g, w] = [order(got), order(want)];
    const wrong = g.findIndex((l, i) => l !== w[i]);
    if (wrong >= 0 && s.unordered) throw new failure(`output lines ${JSON.stringify(got)}, not ${JSON.stringify(want)} in any order`);
    if (wrong >= 0) throw new failure(`output line ${cursor.line - want.length + wrong + 1} is ${JSON.stringify(got[wrong])}, not ${JSON.stringify(want[wrong])}`);
  } else if (s.match) {
    await matching(doc, cursor, s.match, seconds);
  } else if (s.rate) {
    const line = await nextline(doc, cursor, s.rate.line, seconds);
    const m = new RegExp(s.rate.line).exec(line);
    if (m === null) throw new failure(`${JSON.stringify(line)} does not match /${s.rate.line}/`);
    const [ticks, dropped, secs] = m.slice(1, 4).map(Number);
    const rate = (ticks + dropped) / secs;
    if (!(Math.abs(rate - s.rate.rate) <= s.rate.within * s.rate.rate))
      throw new failure(`${JSON.stringify(line)}: ${rate.toFixed(2)} ticks a second, not within ${s.rate.within * 100}% of ${s.rate.rate}`);
  } else if (s.total) {
    const pattern = new RegExp(s.total.line);
    const want = s.total.sum;
    let sum = [0, 0];
    await telling(doc, cursor.line, until(async () => {
      const out = await lines(doc);
      for (; cursor.line < out.length; cursor.line++) {
        const m = pattern.exec(out[cursor.line]);
        if (m !== null) sum = [sum[0] + Number(m[1]), sum[1] + Number(m[2])];
      }
      if (sum.some((v, i) => Math.abs(v - want[i]) > 1e-6 * Math.max(1, Math.abs(want[i])))) return undefined;
      return true;
    }, seconds, `lines matching /${s.total.line}/ to add up to ${want.join(", ")}, not ${sum.join(", ")} so far`));
  } else if (s.err) {
    const pattern = new RegExp(s.err);
    await until(async () => {
      await lines(doc);
      return (await state(doc)).err.some((l) => pattern.test(l)) ? true : undefined;
    }, seconds, `a line of standard error matching /${s.err}/`);
  } else if (s.pixels) {
    await canvasuntil(doc, seconds, pixelcheck(s.pixels));
  } else if (s.ink) {
    await canvasuntil(doc, seconds, inkcheck(s.ink));
  } else if (s.size) {
    // A page resized gets its new size at its next event: the size is waited for
    let got = [];
    await until(async () => {
      await canvasbox(doc);
      got = await canvassize(doc);
      return got[0] === s.size[0] && got[1] === s.size[1] ? true : undefined;
    }, seconds, "the canvas's size").catch((e) => {
      throw e instanceof expired ? new failure(`the canvas is ${got.join("x")}, not ${s.size.join("x")}`) : e;
    });
  } else if (s.backing) {
    let got = [];
    await until(async () => {
      got = await doc.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
      return got[0] === s.backing[0] && got[1] === s.backing[1] ? true : undefined;
    }, seconds, "the canvas's pixels").catch((e) => {
      throw e instanceof expired ? new failure(`the canvas holds ${got.join("x")} pixels, not ${s.backing.join("x")}`) : e;
    });
  } else if (s.box) {
    const box = await canvasbox(doc);
    const got = [box.x, box.y, box.width, box.height];
    if (got.some((v, i) => Math.abs(v - s.box[i]) > 1))
      throw new failure(`the canvas lies at ${got.join(", ")} on the page, not ${s.box.join(", ")}`);
  } else if (s.scroll) {
    const got = await doc.evaluate(() => [window.scrollX, window.scrollY]);
    if (got[0] !== s.scroll[0] || got[1] !== s.scroll[1]) throw new failure(`the page is scrolled to ${got.join(", ")}, not ${s.scroll.join(", ")}`);
  } else if (s.plain) {
    const got = await doc.evaluate(() => ({
      shown: ["status", "output"].filter((id) => document.getElementById(id) !== null),
      tall: document.documentElement.scrollHeight, high: window.innerHeight,
    }));
    if (got.shown.length > 0) throw new failure(`the page shows its ${got.shown.join(" and ")}: it is not the page to publish`);
    if (got.tall > got.high) throw new failure(`the page is ${got.tall} px tall in a window ${got.high} px high: it scrolls`);
  } else if (s.state) {
    await until(async () => {
      const now = await state(doc);
      if (now.state === "failed" && s.state !== "failed") throw new failure(`the program failed: ${now.error}`);
      return now.state === s.state ? true : undefined;
    }, seconds, `the page's state to be "${s.state}", it is "${(await state(doc)).state}"`);
  } else if (s.text && !s.file) {
    const pattern = new RegExp(s.text);
    await until(async () => (pattern.test(await doc.evaluate(() => document.body.innerText)) ? true : undefined), seconds, `the page's text to match /${s.text}/`);
  } else if (s.title !== undefined) {
    const title = await page.title();
    if (title !== s.title) throw new failure(`the page is titled ${JSON.stringify(title)}, not ${JSON.stringify(s.title)}`);
  } else if (s.key) {
    await page.keyboard.down(s.key);
    await sleep(HOLD);
    await page.keyboard.up(s.key);
  } else if (s.hold) {
    await page.keyboard.down(s.hold);
    try {
      // The lines stay for the steps after: they check what the hold did
      if (s.until) await matching(doc, { line: cursor.line }, s.until, seconds);
      else await sleep(Math.max(HOLD, (s.for || 0) * 1000));
    } finally {
      await page.keyboard.up(s.hold);
    }
  } else if (s.click) {
    const [x, y] = await onpage(doc, s.click);
    cursor.at = s.click;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await sleep(HOLD);
    await page.mouse.up();
  } else if (s.button) {
    if (s.button === "down") await page.mouse.down();
    else await page.mouse.up();
    await sleep(HOLD);
  } else if (s.move) {
    const moves = s.moves || 1;
    const from = cursor.at || s.move;
    for (let i = 1; i <= moves; i++) {
      const p = [from[0] + ((s.move[0] - from[0]) * i) / moves, from[1] + ((s.move[1] - from[1]) * i) / moves];
      const [x, y] = await onpage(doc, p);
      await page.mouse.move(x, y);
      if (s.over) await sleep((s.over * 1000) / moves);
    }
    cursor.at = s.move;
  } else if (s.wheel) {
    await wheel(page, s.wheel);
  } else if (s.tap) {
    const [x, y] = await onpage(doc, s.tap);
    await page.touchscreen.touchStart(x, y);
    await sleep(HOLD);
    await page.touchscreen.touchEnd();
  } else if (s.compose !== undefined) {
    const cdp = await page.createCDPSession();
    try {
      await cdp.send("Input.imeSetComposition", { text: s.compose, selectionStart: s.compose.length, selectionEnd: s.compose.length });
      await sleep(HOLD);
      await cdp.send("Input.insertText", { text: s.compose });
    } finally {
      await cdp.detach();
    }
  } else if (s.hide) {
    const other = await page.browser().newPage();
    try {
      await other.bringToFront();
      await sleep(s.hide * 1000);
    } finally {
      await other.close();
      await page.bringToFront();
    }
  } else if (s.busy) {
    const [most, over] = s.busy;
    const before = await page.metrics();
    const started = Date.now();
    await sleep(over * 1000);
    const after = await page.metrics();
    const busy = (after.TaskDuration - before.TaskDuration) / ((Date.now() - started) / 1000);
    if (busy >= most) throw new failure(`the page's thread worked ${(busy * 100).toFixed(0)}% of ${over} s, not under ${most * 100}%`);
  } else if (s.resize) {
    const now = page.viewport();
    await page.setViewport(Object.assign({}, now, { width: s.resize[0], height: s.resize[1] }));
  } else if (s.type !== undefined) {
    for (const ch of s.type) await typechar(page, ch);
  } else if (s.file) {
    // The page's file system is the program's own global FS
    const text = await page.evaluate((p) => {
      try {
        return FS.readFile(p, { encoding: "utf8" });
      } catch (e) {
        return null;
      }
    }, s.file);
    if (s.holds !== undefined) {
      if (text === null || !new RegExp(s.holds, "m").test(text)) throw new failure(`${s.file} holds ${JSON.stringify(text)}, no line matching /${s.holds}/`);
    } else if (text !== s.text) {
      throw new failure(`${s.file} holds ${JSON.stringify(text)}, not ${JSON.stringify(s.text)}`);
    }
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
    // The program reads pads once in each frame it draws, and it may pass over an animation
    // frame of the page's (a frame cap below the display's rate, a loaded machine's frames
    // coming late and close together): each state stays until the program has read it in
    // two frames of its own
    const read = async () => {
      const before = await page.evaluate(() => window.orrerypadframes);
      await until(() => page.evaluate((n) => (window.orrerypadframes >= n + 2 ? true : undefined), before),
        STEPSECONDS, "the program to read the pads");
    };
    await setpad(s.pad, s.pad.buttons || []);
    if (s.pad.hold) {
      await sleep(s.pad.hold);
      await read();
      await setpad(s.pad, []);
    }
    await read();
  } else if (s.audio) {
    // The state of the page's audio context, as raylib's miniaudio made it
    let now = "unknown";
    await until(async () => {
      now = await look(doc, () => {
        const m = window.miniaudio;
        const d = m && m.devices.find((x) => x != null && x.webaudio);
        if (d) return d.webaudio.state;
        const made = window.orrerycontexts || [];
        return made.length > 0 && made.every((c) => c.state === "closed") ? "closed" : "none";
      });
      return now === s.audio ? true : undefined;
    }, seconds, `the page's audio context to be ${s.audio}`).catch((e) => {
      throw new failure(`${e.message}: it is ${now}`);
    });
  } else if (s.heard) {
    await until(async () => ((await loudest(doc)) > s.heard ? true : undefined), seconds,
      `a sound above ${s.heard} at the page's output`);
  } else if (s.silent) {
    // Silence is nothing heard for the whole time, so this step alone waits its time out
    const [level, over] = s.silent;
    const end = Date.now() + over * 1000;
    while (Date.now() < end) {
      const peak = await loudest(doc);
      if (peak > level) throw new failure(`a sound of ${peak.toFixed(3)} at the page's output, above ${level}`);
      await sleep(20);
    }
  } else if (s.save) {
    const box = await canvasbox(doc);
    const below = await ((await doc.$("#output")) || (await doc.$("#canvas"))).boundingBox();
    await page.screenshot({ path: s.save, clip: { x: box.x, y: box.y, width: box.width, height: below.y + below.height - box.y } });
  } else {
    throw new Error(`unknown step ${JSON.stringify(s)}`);
  }
}

// Waits until the program in `doc` (a page or a frame) has started: running, or already
// ended; or until it reaches the state `want`
async function started(doc, want) {
  await until(async () => {
    const s = await state(doc);
    if (want) return s.state === want ? true : undefined;
    if (s.state === "failed") throw new failure(`the page failed to start: ${s.error}`);
    return s.state === "running" || s.state === "ended" ? true : undefined;
  }, LOADSECONDS, "the program to start (its wasm to load)");
}

// Loads the page at `address` into `page` and waits until its program has started
async function start(page, address, want) {
  const response = await page.goto(address, { waitUntil: "load", timeout: LOADSECONDS * 1000 });
  if (!address.startsWith("file:") && (!response || !response.ok()))
    throw new failure(`${address} answered ${response ? response.status() : "nothing"}`);
  await started(page, want);
}

async function run(browser, base, root, c) {
  virtualpixels = Boolean(c.view);
  const page = await browser.newPage();
  const tabs = [];
  try {
    // A viewport is [w, h] with "scale", or puppeteer's own settings
    const viewport = Array.isArray(c.viewport)
      ? { width: c.viewport[0], height: c.viewport[1], deviceScaleFactor: c.scale || 1 }
      : Object.assign({ width: 1000, height: 800, deviceScaleFactor: 1 }, c.viewport || {});
    await page.setViewport(viewport);
    if (c.block || c.missing) {
      const matches = (list, r) => (list || []).some((end) => new URL(r.url()).pathname.endsWith(end));
      await page.setRequestInterception(true);
      page.on("request", (r) => {
        if (matches(c.block, r)) r.abort();
        else if (matches(c.missing, r)) r.respond({ status: 404, contentType: "text/plain", body: "not found\n" });
        else r.continue();
      });
    }
    // Every audio context the page makes, so a step can tell when all have closed
    await page.evaluateOnNewDocument(() => {
      window.orrerycontexts = [];
      const made = window.AudioContext;
      window.AudioContext = class extends made {
        constructor(...options) {
          super(...options);
          window.orrerycontexts.push(this);
        }
      };
    });
    // A meter on everything the page sends to its speakers: an audio worklet that keeps the
    // largest sample it was given until it is read, so no sound between two looks is missed
    if (c.listen) {
      await page.evaluateOnNewDocument(() => {
        const METER = `registerProcessor("orrerymeter", class extends AudioWorkletProcessor {
          constructor() {
            super();
            this.peak = 0;
            this.port.onmessage = () => { this.port.postMessage(this.peak); this.peak = 0; };
          }
          process(inputs) {
            for (const input of inputs) for (const channel of input) for (const v of channel) this.peak = Math.max(this.peak, Math.abs(v));
            return true;
          }
        });`;
        const url = URL.createObjectURL(new Blob([METER], { type: "text/javascript" }));
        // Each context's tap, which all its sources feed beside its speakers: made once, and
        // metered once the module is in (before that the context has not run)
        const taps = new WeakMap();
        window.orrerymeters = [];
        const connect = AudioNode.prototype.connect;
        AudioNode.prototype.connect = function (target, ...rest) {
          if (target instanceof AudioDestinationNode) {
            const context = target.context;
            if (!taps.has(context)) {
              const tap = context.createGain();
              taps.set(context, tap);
              window.orrerymeters.push(context.audioWorklet.addModule(url).then(() => {
                const meter = new AudioWorkletNode(context, "orrerymeter");
                connect.call(tap, meter);
                connect.call(meter, target);  // Silence: pulled with the rest, it adds nothing
                return meter;
              }));
            }
            connect.call(this, taps.get(context));
          }
          return connect.call(this, target, ...rest);
        };
      });
    }
    if (c.gamepads) {
      await page.evaluateOnNewDocument(() => {
        window.orrerypads = [null, null, null, null];
        // The animation frames in which the pads were read: one frame may read them often
        window.orrerypadframes = 0;
        let last = null;
        navigator.getGamepads = () => {
          const now = document.timeline.currentTime;
          if (now !== last) {
            last = now;
            window.orrerypadframes++;
          }
          return window.orrerypads.slice();
        };
      });
    }
    // Nothing the page asks for may be missing (a favicon, say) but what the case takes away
    const refused = [];
    const watch = (p) => p.on("response", (r) => {
      const where = new URL(r.url()).pathname;
      if (r.status() >= 400 && !(c.missing || []).some((end) => where.endsWith(end))) refused.push(`${where} answered ${r.status()}`);
    });
    watch(page);
    const address = (query) => c.file ? `file://${path.resolve(root, c.page)}` : `${base}${c.page}${query ? "?" + query : ""}`;
    let doc = page.mainFrame();
    if (c.frame) {
      const framed = address(c.query);
      await page.setContent(`<!doctype html><body style="margin:0"><iframe src="${framed}" width="${c.frame[0]}" height="${c.frame[1]}" style="border:0"></iframe></body>`);
      doc = await until(async () => page.frames().find((f) => f.url() === framed && f !== page.mainFrame()), LOADSECONDS, "the frame to open");
      await doc.waitForFunction(() => window.orrery !== undefined, { timeout: LOADSECONDS * 1000 });
      await started(doc, c.state);
    } else {
      await start(page, address(c.query), c.state);
    }
    let tab = { page, doc, cursor: { line: 0, at: null } };
    tabs.push(tab);
    for (const s of c.steps || []) {
      if (s.reload) {
        await start(tab.page, tab.page.url());
        tab.cursor = { line: 0, at: null };
      } else if (s.open !== undefined) {
        const opened = await browser.newPage();
        watch(opened);
        tab = { page: opened, doc: opened.mainFrame(), cursor: { line: 0, at: null } };
        tabs.push(tab);
        await opened.setViewport({ width: 1000, height: 800, deviceScaleFactor: 1 });
        await start(opened, address(s.open));
      } else if (s.tab !== undefined) {
        tab = tabs[s.tab];
        await tab.page.bringToFront();
      } else {
        await step(tab.doc, s, tab.cursor);
      }
    }
    if (refused.length > 0) throw new failure(`the page asked for what is not there: ${refused.join("; ")}`);
  } finally {
    if (tabs.length === 0) await page.close();
    for (const t of tabs) await t.page.close();
  }
}

async function main() {
  const given = process.argv.slice(2);
  if (given.length < 1 || given.length > 2 || given.some((a) => a.startsWith("-"))) {
    console.error("usage: orrery-webtest [ROOT] CASES.json");
    process.exit(2);
  }
  const [root, casefile] = given.length === 2 ? given : [".", given[0]];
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
        await run(browser, base, root, c);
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
