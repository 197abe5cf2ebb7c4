// The web build's figures in headless Chromium, from the loopback server:
//   web_first_frame_ms  the page's opening to the end of the logo's first frame (median of 5)
//   web_frame_ms        the mean time of a frame of Level_1 (autopilot on) in the game's code,
//                       with the renderer the page picks (_gpu: SDL's WebGL one, _software: its
//                       own), and the frames a second the page shows (web_fps, _gpu, _software)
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

    // Level_1 with the autopilot: the game's own time a frame, and the frames the page shows a
    // second with each of SDL's renderers (headless Chromium's WebGL is a software one).
    const level = async (renderer) => {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(url + "?scene=Level_1&autoplay&seed=3" + (renderer ? "&renderer=" + renderer : ""));
      await page.waitForFunction(() => window.mainspring.frames.count > 30, { timeout: 60000 });
      const start = await page.evaluate(() => window.mainspring.frames.times.length);
      const began = Date.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const times = await page.evaluate((s) => window.mainspring.frames.times.slice(s), start);
      const fps = times.length / ((Date.now() - began) / 1000);
      await page.close();
      return { mean: times.reduce((a, b) => a + b, 0) / times.length, fps, count: times.length };
    };
    const auto = await level("");
    const gpu = await level("gpu");
    const software = await level("software");
    const mean = auto.mean;
    const times = { length: auto.count };

    const files = ["index.html", "page.js", "mainspring.js", "mainspring.wasm", "mainspring.data"];
    const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
    console.log(`web frames measured: ${times.length} in ${seconds} s`);
    console.log(`web_first_frame_ms: ${firsts[2].toFixed(0)} ms`);
    console.log(`web_frame_ms: ${mean.toFixed(3)} ms`);
    console.log(`web_download_kb: ${(bytes / 1024).toFixed(0)} kB`);
    console.log(`web_fps: ${auto.fps.toFixed(1)} fps`);
    console.log(`web_frame_ms_gpu: ${gpu.mean.toFixed(3)} ms`);
    console.log(`web_frame_ms_software: ${software.mean.toFixed(3)} ms`);
    console.log(`web_fps_gpu: ${gpu.fps.toFixed(1)} fps`);
    console.log(`web_fps_software: ${software.fps.toFixed(1)} fps`);
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.log(e);
  process.exit(1);
});
