// The page's side of the web console: the canvas, the keys and buttons, the waits
// of the show (Asyncify wakes it from here), the hidden tab and the Web Audio output.
// Loaded before the compiled program, which calls DnaPage from its EM_JS functions.
var DnaPage = (function () {
  'use strict';
  var WIDTH = 720, HEIGHT = 400;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var status = document.getElementById('status');
  // For the tests and the benchmark: frames drawn, the first one's time, the show's
  // wakes from its waits, and its end.
  var stats = { frames: 0, firstFrameMs: -1, wakes: 0, ended: false };
  window.dnasaverStats = stats;

  // ------------------------------------------------------------ the picture
  var image = null, imageAt = -1;
  var dirty = null;  // the part of the picture changed since the last frame
  var frameAsked = false, frameDue = -1e9;
  // At most 60 frames a second, however fast the display refreshes: each frame is due
  // a sixtieth of a second after the one before (a millisecond early is on time), and
  // one that comes later than that does not make the next one sooner.
  var FRAME_MS = 1000 / 60;

  function askFrame() {
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(drawFrame);
    }
  }
  function drawFrame(time) {
    frameAsked = false;
    if (dirty === null) return;
    if (time < frameDue - 1) {
      askFrame();
      return;
    }
    frameDue = time - frameDue > FRAME_MS ? time + FRAME_MS : frameDue + FRAME_MS;
    putDirty();
  }
  function putDirty() {
    if (dirty === null) return;
    context.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    dirty = null;
    stats.frames++;
    if (stats.firstFrameMs < 0) stats.firstFrameMs = performance.now();
  }
  function showFrame(rgba, x, y, width, height) {
    if (image === null || imageAt !== rgba || image.data.buffer !== HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
      imageAt = rgba;
    }
    if (dirty === null) {
      dirty = { x0: x, y0: y, x1: x + width, y1: y + height };
    } else {
      dirty.x0 = Math.min(dirty.x0, x);
      dirty.y0 = Math.min(dirty.y0, y);
      dirty.x1 = Math.max(dirty.x1, x + width);
      dirty.y1 = Math.max(dirty.y1, y + height);
    }
    if (!document.hidden) askFrame();
  }

  // ------------------------------------------------------------ waiting
  var sleeper = null;
  var channel = new MessageChannel();
  channel.port1.onmessage = function () {
    if (sleeper !== null && sleeper.now) wake();
  };
  function wake() {
    var s = sleeper;
    if (s === null) return;
    sleeper = null;
    clearTimeout(s.timer);
    stats.wakes++;
    s.wakeUp();
  }
  // Wakes the show after `ms` (never when negative), or at a key when it asks.
  function sleep(ms, wakeOnKey, wakeUp) {
    sleeper = { wakeUp: wakeUp, wakeOnKey: wakeOnKey, timer: 0, now: ms === 0 };
    if (ms === 0) channel.port2.postMessage(0);  // a yield, without a timer's clamp
    else if (ms > 0) sleeper.timer = setTimeout(wake, ms);
  }
  function keyArrived() {
    if (sleeper !== null && sleeper.wakeOnKey) wake();
  }

  // Back from a hidden tab: the show is woken to draw at once, and told once.
  var returned = false;
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) return;
    returned = true;
    if (dirty !== null) askFrame();
    wake();
  });
  function takeReturn() {
    var was = returned;
    returned = false;
    return was ? 1 : 0;
  }

  // ------------------------------------------------------------ keys
  var ready = false;
  function gesture() {
    startAudio();
  }
  window.addEventListener('keydown', function (event) {
    gesture();
    if (!ready || stats.ended || event.isComposing) return;
    stringToUTF8(event.key, Module._dnasaver_key_name(), 64);
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                    (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    if (Module._dnasaver_key_down(modifiers)) {
      event.preventDefault();
      keyArrived();
    }
  });
  var buttons = document.querySelectorAll('#keys button');
  for (var i = 0; i < buttons.length; i++) {
    buttons[i].addEventListener('click', function (event) {
      gesture();
      if (!ready || stats.ended) return;
      Module._dnasaver_button(Number(event.currentTarget.dataset.key));
      keyArrived();
    });
  }
  // The picture asks for full screen; where the browser lets the page keep Escape
  // there (keyboard lock), Escape reaches the show instead of leaving full screen.
  var picture = document.getElementById('picture');
  picture.addEventListener('click', function () {
    gesture();
    if (document.fullscreenElement || !picture.requestFullscreen) return;
    picture.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock) return navigator.keyboard.lock(['Escape']);
    }).catch(function () {});
  });
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock)
      navigator.keyboard.unlock();
  });

  // ------------------------------------------------------------ sound
  var audio = null;
  var sounding = new Set();
  function startAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (audio === null && Context) {
      try {
        audio = new Context();
      } catch (error) {
        audio = null;
      }
    }
    if (audio !== null && audio.state === 'suspended') audio.resume();
  }
  function audioPlay(samples, when) {
    var buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
    buffer.copyToChannel(samples, 0);
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = function () { sounding.delete(source); };
    sounding.add(source);
    source.start(when);
  }
  function audioStop() {
    sounding.forEach(function (source) { source.stop(); });
    sounding.clear();
  }

  // ------------------------------------------------------------ the rest
  // ?show=X starts show X after the intro, as --show X does; a value that names no
  // show gives the menu, as no value does, and the line under the picture says so.
  function showParam() {
    var show = new URLSearchParams(location.search).get('show');
    if (show === null) return 0;
    if (/^[A-Fa-f]$/.test(show)) return show.toUpperCase().charCodeAt(0);
    var shown = show.length > 24 ? show.slice(0, 24) + '\u2026' : show;
    status.textContent = 'show=' + JSON.stringify(shown) + ' in the address names no show ' +
                         '(a letter from A to F): the menu is shown instead.';
    return 0;
  }
  // The show's last picture goes on the canvas now, not at the next animation frame:
  // once the page says the show has ended, nothing changes the canvas any more.
  function ended(message) {
    putDirty();
    stats.ended = true;
    status.textContent = message;
  }

  Module.onRuntimeInitialized = function () { ready = true; };
  // Browsers let no page opened from a file fetch its program.
  if (location.protocol === 'file:')
    status.textContent = 'Serve this folder from a web server (bash scripts/web): opened from a file, the page cannot load its program.';

  return {
    showFrame: showFrame, sleep: sleep, takeReturn: takeReturn, showParam: showParam, ended: ended,
    audioRate: function () { return audio !== null && audio.state === 'running' ? audio.sampleRate : 0; },
    audioTime: function () { return audio !== null ? audio.currentTime : 0; },
    audioPlay: audioPlay, audioStop: audioStop
  };
})();
