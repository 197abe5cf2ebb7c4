// The page around the game: the loading bar, sound unlocked by the first tap or key, the
// fullscreen button, and the game's arguments from the address (for tests and benchmarks).
"use strict";

// Only these settings reach the game from the address, each checked: nothing else can name a
// file or a flag.
function gameArguments(query) {
  var args = [];
  var scene = query.get("scene");
  if (scene && /^[A-Za-z0-9_]{1,64}$/.test(scene)) args.push("--scene", scene);
  var seed = query.get("seed");
  if (seed && /^[0-9]{1,19}$/.test(seed)) args.push("--seed", seed);
  if (query.has("autoplay")) args.push("--autoplay");
  var renderer = query.get("renderer");
  if (renderer !== "gpu" && renderer !== "software") renderer = softwareWebGL() ? "software" : "";
  if (renderer) args.push("--renderer", renderer);
  return args;
}

// WebGL drawn by the CPU (no GPU, or a blocked one) is far slower than SDL's own software
// renderer: the page then asks for that one, as the desktop game does without a GPU.
function softwareWebGL() {
  try {
    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) return true;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(name);
  } catch (e) {
    return true;
  }
}

var loadingBar = document.querySelector("#bar div");
var loadingText = document.getElementById("status");
var frames = { count: 0, total: 0, first: null, times: [] };

var Module = {
  canvas: document.getElementById("canvas"),
  arguments: gameArguments(new URLSearchParams(location.search)),
  // Emscripten reports the download as "Downloading data... (DONE/TOTAL)".
  setStatus: function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (m) loadingBar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
  },
  monitorRunDependencies: function (left) {
    if (left === 0) loadingBar.style.width = "100%";
  },
  onGameFrame: function (ms) {
    if (frames.first === null) {
      frames.first = performance.now();
      document.getElementById("loading").style.display = "none";
    }
    frames.count += 1;
    frames.total += ms;
    if (frames.times.length < 100000) frames.times.push(ms);
  },
  // Tests prepare the stored files here, before the game reads them.
  onFilesLoaded: window.mainspringFilesLoaded,
  onAbort: function (what) { showFailure("The game stopped: " + what); },
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
};

function showFailure(text) {
  document.getElementById("loading").style.display = "none";
  var failed = document.getElementById("failed");
  failed.textContent = text;
  failed.style.display = "block";
}
window.addEventListener("error", function (e) {
  if (/mainspring\.js$/.test(e.filename || "")) return;
  if (e.target && e.target.tagName === "SCRIPT") showFailure("The game could not be loaded.");
}, true);

// Browsers keep sound locked until a gesture: every tap or key tries to start it (SDL's audio
// context, once the game has opened it).
function unlockSound() {
  var sdl = Module.SDL2;
  if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") {
    sdl.audioContext.resume();
  }
}
["pointerdown", "touchend", "keydown"].forEach(function (type) {
  window.addEventListener(type, unlockSound, true);
});

document.getElementById("fullscreen").addEventListener("click", function (e) {
  e.stopPropagation();
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(function () {});
  }
  document.getElementById("canvas").focus();
});
// The button's own presses are not the game's.
["pointerdown", "mousedown", "touchstart"].forEach(function (type) {
  document.getElementById("fullscreen").addEventListener(type, function (e) {
    e.stopPropagation();
  });
});
window.addEventListener("load", function () { document.getElementById("canvas").focus(); });

// For tests and benchmarks: the game's state, where a named object is on the page (CSS pixels).
window.mainspring = {
  frames: frames,
  state: function () {
    var text = Module.ccall("ms_state", "string", [], []);
    return text ? JSON.parse(text) : null;
  },
  pointOf: function (name) {
    var text = Module.ccall("ms_screen_point", "string", ["string"], [name]);
    if (!text) return null;
    var canvas = document.getElementById("canvas");
    var rect = canvas.getBoundingClientRect();
    var xy = text.split(" ").map(Number);
    return { x: rect.left + xy[0] * rect.width / canvas.width,
             y: rect.top + xy[1] * rect.height / canvas.height };
  },
};
