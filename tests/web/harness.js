// The browser tests' parts: the real game server serving the real browser build, Debian's
// chromium driven by playwright-core, and a page wrapper that taps the game's buttons with the
// browser's mouse (or a touchscreen's finger) at the place the game says they show.
//
// The page is read through CDP's Runtime.evaluate with userGesture false: playwright's own
// evaluate counts as a user gesture, which would start the page's sound and fullscreen for it.
// Only the player's own taps and keys are gestures here.
"use strict";
const { spawn, execFileSync } = require("node:child_process");
const { createInterface } = require("node:readline");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");

const ROOT = path.resolve(__dirname, "..", "..");
const DIST = process.env.JANKEN_WEB_ROOT || path.join(ROOT, "build", "web", "dist");
const SHOTS = path.join(ROOT, "build", "web", "screenshots");

function findChromium() {
  if (process.env.JANKEN_CHROMIUM) return process.env.JANKEN_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // next
    }
  }
  throw new Error("no chromium on PATH (set JANKEN_CHROMIUM)");
}

/** The game server on a free loopback port, serving the build; stops with stop(). */
async function startServer(env = {}) {
  if (!fs.existsSync(path.join(DIST, "index.html"))) throw new Error(`no browser build in ${DIST}: run bash tools/web.sh`);
  // The game service's store: a SQLite file in a folder of this server's own, gone with it.
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "janken-web-data-"));
  const child = spawn(process.execPath, [path.join(ROOT, "server", "dist", "main.js")], {
    env: { ...process.env, HOST: "127.0.0.1", PORT: "0", JANKEN_LOG_LEVEL: "info", JANKEN_WEB_ROOT: DIST,
      JANKEN_DATA_DIR: dataDir, ...env },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let giveUp;
  const port = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).on("line", (line) => {
      try {
        const record = JSON.parse(line);
        if (record.event === "server.listening") resolve(record.port);
        // What went wrong on the server shows beside the test that met it.
        else if (record.level !== "info" && record.level !== "debug") process.stderr.write(`server: ${line}\n`);
      } catch {
        // not a log line
      }
    });
    child.once("exit", (code) => reject(new Error(`the server exited (${code}) before listening`)));
    giveUp = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("the server did not listen within 30 s"));
    }, 30_000);
    giveUp.unref();
  });
  // Listening: the server lives until stop(), however long the tests take.
  clearTimeout(giveUp);
  return {
    url: `http://127.0.0.1:${port}`,
    async stop() {
      if (child.exitCode !== null) return;
      child.kill("SIGTERM");
      const killer = setTimeout(() => child.kill("SIGKILL"), 10_000);
      await new Promise((resolve) => child.once("exit", resolve));
      clearTimeout(killer);
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

const BROWSER_ARGS = [
  "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
  "--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-sync",
  "--disable-quic", "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
];

async function launchBrowser() {
  return chromium.launch({ executablePath: findChromium(), args: BROWSER_ARGS });
}

/**
 * A browser on a profile folder of its own, as a player's (contexts of launchBrowser are like
 * private windows: chromium offers no installing there). Closing the context ends the browser.
 */
async function launchProfile(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, { executablePath: findChromium(), args: BROWSER_ARGS, ...options });
}

/** One player's page on the game. */
class GamePage {
  constructor(page, label) {
    this.page = page;
    this.label = label;
    this.problems = []; // console errors and uncaught exceptions
    page.on("console", (m) => {
      if (m.type() === "error") this.problems.push(`console: ${m.text()}`);
    });
    page.on("pageerror", (e) => this.problems.push(`page error: ${e.message}`));
  }

  /**
   * A new page on `url`. `touch`: taps with the touchscreen (a context made with hasTouch), as a
   * phone's player does. Its drawing resolution stays at the device's ratio (capped) unless
   * `dynamicResolution`: the sizes a test compares do not follow the frames' pace.
   */
  static async open(context, url, label, { touch = false, dynamicResolution = false } = {}) {
    const raw = await context.newPage();
    if (!dynamicResolution) await raw.addInitScript(() => { window.jankenFixedResolution = true; });
    const page = new GamePage(raw, label);
    page.cdp = await context.newCDPSession(page.page);
    page.touch = touch;
    await page.goto(url);
    return page;
  }

  async goto(url) {
    await this.page.goto(url);
    await this.waitFor(() => window.jankenFirstFrameAt !== undefined, undefined, 120_000);
  }

  /** `fn(arg)` run in the page without a user gesture; its JSON-able result. */
  async evaluate(fn, arg) {
    const expression = `(${fn.toString()})(${arg === undefined ? "" : JSON.stringify(arg)})`;
    const { result, exceptionDetails } = await this.cdp.send("Runtime.evaluate",
      { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (exceptionDetails) throw new Error(`${this.label}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  /** Polls `fn(arg)` in the page (no gesture) until it is truthy; its value. */
  async waitFor(fn, arg, timeout = 30_000, what = fn.toString()) {
    const end = Date.now() + timeout;
    for (;;) {
      let value;
      try {
        value = await this.evaluate(fn, arg);
      } catch (error) {
        // the page is navigating: its next document answers
        if (!/context|navigat|Execution|not defined|Cannot read/.test(error.message)) throw error;
      }
      if (value) return value;
      if (Date.now() > end) throw new Error(`${this.label}: waited ${timeout} ms for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async state() {
    return this.evaluate(() => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())));
  }

  async waitScene(name, timeout = 90_000) {
    await this.waitFor((n) => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).scene === n, name, timeout,
      `scene ${name}`);
  }

  async waitText(text, timeout = 90_000) {
    await this.waitFor(
      (t) => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).texts.some((s) => s.includes(t)),
      text, timeout, `text ${text}`);
  }

  /** Where a tap reaches the named button now, or null. */
  async tapPoint(name) {
    const p = await this.evaluate(
      (n) => JSON.parse(Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], [n]))), name);
    return p.why === undefined ? p : null;
  }

  /** Waits until the screen has stopped changing: its doors are at rest and it takes requests. */
  async waitSettled(timeout = 60_000) {
    await this.waitFor(() => !JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).changing, undefined, timeout,
      "the screen to settle");
  }

  /** Waits until a tap would reach the named button (doors open, nothing over it). */
  async waitTappable(name, timeout = 60_000) {
    await this.waitFor((n) => JSON.parse(Module.UTF8ToString(
      Module.ccall("janken_probe_tap_point", "number", ["string"], [n]))).why === undefined, name, timeout, `${name} tappable`);
  }

  /** Where an element of the page shows ({x, y, width, height}), or null. Read without a gesture
   * (playwright's own element handles count as one). */
  async box(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, selector);
  }

  /** A tap at a point of the page: the touchscreen's on a touch device, else the mouse's click. */
  async tapAt(x, y) {
    if (this.touch) await this.page.touchscreen.tap(x, y);
    else await this.page.mouse.click(x, y);
  }

  /** Taps the named button once it shows (waits up to `timeout`). */
  async tap(name, timeout = 60_000) {
    const end = Date.now() + timeout;
    for (;;) {
      const p = await this.tapPoint(name);
      if (p) {
        const box = await this.box("#canvas");
        await this.tapAt(box.x + p.x, box.y + p.y);
        return;
      }
      if (Date.now() > end) {
        const why = await this.evaluate(
          (n) => Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], [n])), name);
        throw new Error(`${this.label}: cannot tap ${name}: ${why}`);
      }
      await this.page.waitForTimeout(100);
    }
  }

  /**
   * Taps the named button once the screen has settled (a screen whose doors still move lets a
   * tap for another screen pass unheeded), and waits for the scene `scene`.
   */
  async tapToScene(name, scene, timeout = 90_000) {
    await this.waitSettled(timeout);
    await this.tap(name, timeout);
    try {
      await this.waitScene(scene, timeout);
    } catch (error) {
      throw new Error(`${this.label}: tapping ${name} never led to ${scene}`);
    }
  }

  /** The browser's Back button once the screen has settled, and waits for `scene`. */
  async backToScene(scene, timeout = 90_000) {
    await this.waitSettled(timeout);
    await this.page.goBack();
    try {
      await this.waitScene(scene, timeout);
    } catch (error) {
      throw new Error(`${this.label}: Back never led to ${scene}`);
    }
  }

  /** Types on the keyboard, as a player does into a focused field. */
  async type(text) {
    await this.page.keyboard.type(text);
  }

  /** The number of the history entry the page stands on (0 is the page's own). */
  async historyEntry() {
    return this.evaluate(() => (history.state ? history.state.janken : undefined));
  }

  /** Taps it if it shows now; true when it did. */
  async tapIfShown(name) {
    const p = await this.tapPoint(name);
    if (!p) return false;
    const box = await this.box("#canvas");
    await this.tapAt(box.x + p.x, box.y + p.y);
    return true;
  }

  /** In a fight: a hand about every 0.7 s for `seconds`, as a player keeps the fight going. */
  async keepPicking(seconds) {
    for (let pick = 1, end = Date.now() + seconds * 1000; Date.now() < end; ++pick) {
      await this.page.waitForTimeout(700);
      await this.tapIfShown(`SelectOption:${pick % 3}`);
    }
  }

  /** The frames the page draws in the next `seconds`: { n, ms }. */
  countFrames(seconds) {
    return this.page.evaluate((s) => new Promise((resolve) => {
      let n = 0;
      const start = performance.now(), end = start + s * 1000;
      const tick = (now) => { n++; if (now < end) requestAnimationFrame(tick); else resolve({ n, ms: now - start }); };
      requestAnimationFrame(tick);
    }), seconds);
  }

  /** In a single-mode fight: picks until one beats the rival's hand and the score rises, as a player tries each hand. */
  async scoreAPoint() {
    const score = async () => {
      const { texts } = await this.state();
      const i = texts.indexOf("Score");
      return i >= 0 && i + 1 < texts.length ? Number(texts[i + 1]) : NaN;
    };
    let pick = 0;
    for (let tries = 0; !((await score()) > 0); ++tries) {
      const { scene, texts } = await this.state();
      if (tries >= 200) throw new Error(`${this.label}: no pick scored; texts: ${texts}`);
      if (scene !== "SingleMode") throw new Error(`${this.label}: left the fight for ${scene}`);
      if (await this.tapIfShown(`SelectOption:${pick % 3}`)) ++pick;
      await this.page.waitForTimeout(300);
    }
  }

  async screenshot(name) {
    fs.mkdirSync(SHOTS, { recursive: true });
    const file = path.join(SHOTS, name);
    await this.page.screenshot({ path: file });
    return file;
  }
}

module.exports = { startServer, launchBrowser, launchProfile, GamePage, ROOT, DIST, SHOTS, tmpdir: () => fs.mkdtempSync(path.join(os.tmpdir(), "janken-web-")) };
