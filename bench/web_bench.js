// The web build's figures in headless Chromium, from the loopback server:
//   web_first_frame_ms  the page's opening to the end of the logo's first frame (median of 5)
//   web_frame_ms        the mean time of a frame of Level_1 (autopilot on) in the game's code
//   web_download_kb     what a player downloads: the page, its script, WebAssembly and data
//
//   node bench/web_bench.js URL SITE_DIR [SECONDS]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const [url, site, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 20);
const args = ["--headless=new", "--mute-audio"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

(async () => {
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
  try {
    const firsts = [];
    for (let k = 0; k < 5; ++k) {
      const context = await browser.createBrowserContext();  // nothing cached or stored
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(url);
      await page.waitForFunction(() => window.mainspring.frames.first !== null, { timeout: 30000 });
      firsts.push(await page.evaluate(() => window.mainspring.frames.first));
      await context.close();
    }
    firsts.sort((a, b) => a - b);

    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url + "?scene=Level_1&autoplay&seed=3");
    await page.waitForFunction(() => window.mainspring.frames.count > 60, { timeout: 30000 });
    const start = await page.evaluate(() => window.mainspring.frames.times.length);
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const times = await page.evaluate((s) => window.mainspring.frames.times.slice(s), start);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;

    const files = ["index.html", "page.js", "mainspring.js", "mainspring.wasm", "mainspring.data"];
    const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
    console.log(`web frames measured: ${times.length} in ${seconds} s`);
    console.log(`web_first_frame_ms: ${firsts[2].toFixed(0)} ms`);
    console.log(`web_frame_ms: ${mean.toFixed(3)} ms`);
    console.log(`web_download_kb: ${(bytes / 1024).toFixed(0)} kB`);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.log(e);
  process.exit(1);
});
