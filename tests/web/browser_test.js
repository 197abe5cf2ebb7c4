// The web build in a real headless Chromium: the page loads without a console error, the logo
// then the menu show (compared with the desktop build's headless screenshots of the same
// scenes), taps reach the level choice and a run, a tap makes the runner jump, a purchase
// survives a reload, and hiding the page pauses the run.
//
//   node tests/web/browser_test.js URL DESKTOP_BINARY OUT_DIR
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const [url, desktop, outDir] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const chromiumArgs = ["--headless=new", "--mute-audio", "--autoplay-policy=no-user-gesture-required"];
if (process.getuid && process.getuid() === 0) chromiumArgs.push("--no-sandbox");

let failures = 0;
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    failures += 1;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

async function openPage(browser, query = "") {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  page.errors = [];
  page.on("console", (m) => {
    if (m.type() === "error") page.errors.push(m.text());
  });
  page.on("pageerror", (e) => page.errors.push(String(e)));
  await page.goto(url + query);
  await page.waitForFunction(() => window.mainspring && window.mainspring.frames.count > 0, {
    timeout: 30000,
  });
  return page;
}

const state = (page) => page.evaluate(() => window.mainspring.state());
const sceneOf = async (page) => (await state(page)).scene;
async function waitScene(page, scene, timeout = 15000) {
  await page.waitForFunction((s) => window.mainspring.state().scene === s, { timeout }, scene);
}
async function tapOn(page, name, how = "mouse") {
  const p = await page.evaluate((n) => window.mainspring.pointOf(n), name);
  assert.ok(p, `no object named ${name} on ${await sceneOf(page)}`);
  if (how === "touch") {
    await page.touchscreen.tap(p.x, p.y);
  } else {
    await page.mouse.click(p.x, p.y);
  }
}
// Taps the named button until the scene it leads to is loaded (a screen takes taps once its
// fade-in is over).
async function tapInto(page, name, scene, how = "mouse") {
  for (let attempt = 0; attempt < 8; ++attempt) {
    await tapOn(page, name, how);
    try {
      await waitScene(page, scene, 1000);
      return;
    } catch (e) {
      // not yet
    }
  }
  assert.fail(`a tap on ${name} did not lead to ${scene} (still ${await sceneOf(page)})`);
}
function objectNamed(dump, name) {
  return dump.objects.find((o) => o.name === name);
}

// Mean difference (0..255) of two PNG screenshots, compared at a quarter of their size in the
// page's own canvas (the stars and gears move, so the frames agree only roughly).
async function difference(page, pngA, pngB) {
  const a = "data:image/png;base64," + Buffer.from(pngA).toString("base64");
  const b = "data:image/png;base64," + Buffer.from(pngB).toString("base64");
  return page.evaluate(async (a, b) => {
    const pixels = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = 320;
      c.height = 180;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0, 320, 180);
      return g.getImageData(0, 0, 320, 180).data;
    };
    const pa = await pixels(a);
    const pb = await pixels(b);
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4) {
      sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    }
    return sum / (3 * pa.length / 4);
  }, a, b);
}
function desktopShot(scene, seconds) {
  const file = path.join(outDir, `desktop-${scene}.png`);
  execFileSync(desktop, ["--headless", "--scene", scene, "--seconds", String(seconds),
    "--window", "1280x720", "--screenshot", file]);
  return fs.readFileSync(file);
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
    args: chromiumArgs });
  try {
    let page;
    await check("the page loads and the logo shows, as on the desktop", async () => {
      page = await openPage(browser);
      assert.equal(await sceneOf(page), "Logo");
      const shot = await page.screenshot({ path: path.join(outDir, "web-Logo.png") });
      const near = await difference(page, shot, desktopShot("Logo", 0.1));
      const far = await difference(page, shot, desktopShot("MainMenu", 3));
      console.log(`     logo: ${near.toFixed(1)} from the desktop's logo, ${far.toFixed(1)} from its menu`);
      assert.ok(near < 14 && near < 0.75 * far, "the page's logo does not look like the desktop's");
    });
    await check("the main menu follows, as on the desktop", async () => {
      await waitScene(page, "MainMenu");
      await sleep(3000);
      const shot = await page.screenshot({ path: path.join(outDir, "web-MainMenu.png") });
      const near = await difference(page, shot, desktopShot("MainMenu", 3));
      const far = await difference(page, shot, desktopShot("Logo", 0.1));
      console.log(`     menu: ${near.toFixed(1)} from the desktop's menu, ${far.toFixed(1)} from its logo`);
      assert.ok(near < 14 && near < 0.75 * far, "the page's menu does not look like the desktop's");
      assert.deepEqual(page.errors, []);
    });
    await check("a tap on Play reaches the level choice, one on level 1 starts a run", async () => {
      await tapInto(page, "Play", "Levels");
      await tapInto(page, "Level_1", "Level_1", "touch");
    });
    await check("taps make the runner jump", async () => {
      // Once the runner runs (after the countdown), a tap lifts it.
      await page.waitForFunction(() => {
        const t = window.mainspring.state().objects.find((o) => o.name === "timen");
        return t && t.position[0] > -5;
      }, { timeout: 15000 });
      let jumped = false;
      for (let attempt = 0; attempt < 4 && !jumped; ++attempt) {
        const before = objectNamed(await state(page), "timen").position[1];
        await page.touchscreen.tap(640, 360);
        for (let k = 0; k < 8 && !jumped; ++k) {
          await sleep(50);
          jumped = objectNamed(await state(page), "timen").position[1] > before + 0.5;
        }
        await sleep(700);
      }
      assert.ok(jumped, "the runner did not rise after a tap");
    });
    await check("hiding the page pauses the run, which comes back paused", async () => {
      // A fresh run: the taps above may have sent the runner into a hazard, and a run that is
      // over does not pause.
      await page.close();
      page = await openPage(browser, "?scene=Level_1");
      await page.waitForFunction(() => {
        const t = window.mainspring.state().objects.find((o) => o.name === "timen");
        return t && t.position[0] > -5;
      }, { timeout: 15000 });
      assert.equal((await state(page)).timeScale, 1);
      const hide = (hidden) => page.evaluate((hidden) => {
        Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
        Object.defineProperty(document, "visibilityState",
          { value: hidden ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      await hide(true);
      await sleep(300);
      const frames = await page.evaluate(() => window.mainspring.frames.count);
      const time = (await state(page)).time;
      await sleep(300);
      assert.equal((await state(page)).time, time, "the game's clock ran while hidden");
      // The page's frames went on while it was hidden: count the ones after it is shown again.
      await hide(false);
      const shown = await page.evaluate(() => window.mainspring.frames.count);
      await page.waitForFunction((f) => window.mainspring.frames.count > f + 5, {}, shown);
      const back = await state(page);
      const level = back.objects.find((o) => o.behaviours && o.behaviours.LevelInterface);
      assert.equal(back.timeScale, 0, "the run was not paused on coming back (run over: " +
        (level && level.behaviours.LevelInterface._timeLostWinOn) + ")");
      assert.deepEqual(page.errors, []);
    });
    await page.close();

    await check("a purchase survives a reload", async () => {
      // The player's store as a first visit leaves it, given keys to spend before the game
      // reads it.
      page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.evaluateOnNewDocument(() => {
        window.mainspringFilesLoaded = (FS) => {
          const file = "/libsdl/Mainspring/Mainspring/prefs.json";
          const store = { format: 1, int: {}, float: {} };
          try {
            Object.assign(store, JSON.parse(FS.readFile(file, { encoding: "utf8" })));
          } catch (e) {
            FS.mkdirTree("/libsdl/Mainspring/Mainspring");
          }
          store.int.Keys = 100;
          delete store.int.LevelNumber_2;
          FS.writeFile(file, JSON.stringify(store));
        };
      });
      page.errors = [];
      page.on("pageerror", (e) => page.errors.push(String(e)));
      await page.goto(url);
      await page.waitForFunction(() => window.mainspring.frames.count > 0, { timeout: 30000 });
      await page.waitForFunction(() => window.mainspring.state().prefs.Keys === 100);
      await waitScene(page, "MainMenu");
      await tapInto(page, "Play", "Levels");
      await sleep(800);
      const persisted = page.evaluate(() => new Promise((done) => { Module.onPersisted = done; }));
      for (let attempt = 0; attempt < 8; ++attempt) {
        await tapOn(page, "Level_2");
        await sleep(500);
        if ((await state(page)).prefs.LevelNumber_2 === 1) break;
      }
      assert.equal((await state(page)).prefs.LevelNumber_2, 1, "level 2 was not bought");
      await persisted;
      const fresh = await openPage(browser);
      await page.close();
      page = fresh;
      await page.waitForFunction(() => window.mainspring.frames.count > 0, { timeout: 30000 });
      const prefs = (await state(page)).prefs;
      assert.equal(prefs.LevelNumber_2, 1, "the bought level was lost");
      assert.ok(prefs.Keys < 100, "the keys spent came back");
      assert.deepEqual(page.errors, []);
    });
  } finally {
    await browser.close();
  }
  if (failures) {
    console.log(`${failures} browser test(s) failed`);
    process.exit(1);
  }
  console.log("browser tests passed");
})().catch((e) => {
  console.log(e);
  process.exit(1);
});
