// The page's side of the web console: the canvas, the keys and buttons, full screen,
// the waits of the show (Asyncify wakes it from here), the hidden tab and the Web
// Audio output. It stands outside the compiled program, once for the page: each run
// of the show is an instance of the program of its own (DnaSaver()), which calls
// DnaPage from its EM_JS functions, and "Start again" makes a new one.
var DnaPage = (function () {
  'use strict';
  var WIDTH = 720, HEIGHT = 400;
  var stage = document.getElementById('stage');
  var picture = document.getElementById('picture');
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  // The picture at its own 720 by 400 pixels, off the page; the canvas on the page
  // holds it at the screen's own pixels, scaled here: Chromium's compositor scales
  // a canvas dearly, and copies one that needs no scaling cheaply.
  var vga = document.createElement('canvas');
  vga.width = WIDTH;
  vga.height = HEIGHT;
  var vgaContext = vga.getContext('2d', { alpha: false });
  var across = 1, down = 1;  // device pixels a VGA pixel, when whole numbers; else 0
  var status = document.getElementById('status');
  var keyButtons = document.querySelectorAll('#keys button[data-key]');
  var againButton = document.getElementById('again');
  var fullButton = document.getElementById('full');
  // For the tests and the benchmark: frames drawn, the first one's time, the show's
  // wakes from its waits, its end, and the runs started.
  var stats = { frames: 0, firstFrameMs: -1, wakes: 0, ended: false, runs: 0, failed: null };
  window.dnasaverStats = stats;

  var LOADING = 'Loading dnasaver\u2026';
  var program = null;  // the running instance, once its runtime is up
  var ready = false;

  // A line of two can take the picture's room: the layout follows it.
  function say(text) {
    status.textContent = text;
    status.className = '';
    layOut();
  }
  function fail(what) {
    stats.failed = what;
    status.textContent = what;
    status.className = 'failed';
    layOut();
  }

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
  // The part of the picture from x0, y0 to x1, y1 onto the canvas: at whole-number
  // scales just that part, each of its pixels a block of the canvas's; at others the
  // whole picture, so that no edge of a part falls inside a device pixel.
  function copyOut(x0, y0, x1, y1) {
    context.imageSmoothingEnabled = false;
    if (across > 0) {
      context.drawImage(vga, x0, y0, x1 - x0, y1 - y0, x0 * across, y0 * down, (x1 - x0) * across, (y1 - y0) * down);
    } else {
      context.drawImage(vga, 0, 0, WIDTH, HEIGHT, 0, 0, canvas.width, canvas.height);
    }
  }
  function putDirty() {
    if (dirty === null) return;
    vgaContext.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    copyOut(dirty.x0, dirty.y0, dirty.x1, dirty.y1);
    dirty = null;
    stats.frames++;
    if (stats.firstFrameMs < 0) stats.firstFrameMs = performance.now();
  }
  function showFrame(heap, rgba, x, y, width, height) {
    if (image === null || imageAt !== rgba || image.data.buffer !== heap.buffer) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, rgba, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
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

  // The canvas in the space the buttons leave: as large as whole-number scales across
  // and down allow, within 5% of 4:3, so that every VGA pixel is the same block of the
  // screen's pixels; where none fits, as large as fits at 4:3. Its corner falls on a
  // screen pixel. Gives its size.
  function scales(across, down) {
    var best = null;
    for (var x = 1; WIDTH * x <= across; x++) {
      for (var y = 1; HEIGHT * y <= down; y++) {
        var shape = WIDTH * x / (HEIGHT * y) / (4 / 3);
        if (shape < 0.95 || shape > 1.05) continue;
        if (best === null || x * y > best.x * best.y) best = { x: x, y: y };
      }
    }
    return best;
  }
  function place() {
    var box = picture.getBoundingClientRect(), width = box.width, height = box.height;
    var ratio = window.devicePixelRatio || 1;
    var whole = scales(Math.floor(width * ratio + 0.01), Math.floor(height * ratio + 0.01));
    var w, h;
    if (whole !== null) {
      w = WIDTH * whole.x / ratio;
      h = HEIGHT * whole.y / ratio;
    } else {
      w = Math.floor(Math.min(width, height * 4 / 3) * ratio) / ratio;
      h = w * 3 / 4;
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    // The canvas has as many pixels as the screen gives it; a new size clears it to
    // black, and the picture, once there is one, goes back on at once (before the
    // first frame that would only hold up the program's start).
    var pixelsAcross = Math.round(w * ratio), pixelsDown = Math.round(h * ratio);
    across = whole !== null ? whole.x : 0;
    down = whole !== null ? whole.y : 0;
    if (canvas.width !== pixelsAcross || canvas.height !== pixelsDown) {
      canvas.width = pixelsAcross;
      canvas.height = pixelsDown;
      if (stats.frames > 0) copyOut(0, 0, WIDTH, HEIGHT);
    }
    canvas.style.left = Math.round((box.left + (width - w) / 2) * ratio) / ratio - box.left + 'px';
    canvas.style.top = Math.round((box.top + (height - h) / 2) * ratio) / ratio - box.top + 'px';
    return { w: w, h: h };
  }
  // The buttons stand below the picture, or beside it where that leaves it larger;
  // the picture and they then stand together in the middle of the stage.
  function layOut() {
    stage.style.gridTemplateRows = stage.style.gridTemplateColumns = '';
    stage.classList.remove('side');
    var below = place();
    stage.classList.add('side');
    var beside = place();
    if (beside.w <= below.w) {
      stage.classList.remove('side');
      place();
      stage.style.gridTemplateRows = Math.ceil(below.h) + 'px auto auto';
    } else {
      stage.style.gridTemplateColumns = Math.ceil(beside.w) + 'px auto';
    }
    place();
  }
  new ResizeObserver(layOut).observe(stage);
  // A new devicePixelRatio (a zoom, another monitor) can change the scales alone.
  (function watchRatio() {
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', function () { layOut(); watchRatio(); }, { once: true });
  })();
  layOut();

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
  // Wakes the show after `ms` (never when negative), or at a key when it asks. A
  // timer takes whole milliseconds and drops the rest: one set for 16.4 ms would
  // wake the show before its frame, only for it to sleep again at once.
  function sleep(ms, wakeOnKey, wakeUp) {
    sleeper = { wakeUp: wakeUp, wakeOnKey: wakeOnKey, timer: 0, now: ms === 0 };
    if (ms === 0) channel.port2.postMessage(0);  // a yield, without a timer's clamp
    else if (ms > 0) sleeper.timer = setTimeout(wake, Math.ceil(ms));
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

  // ------------------------------------------------------------ what the picture shows
  var SHOWS = { A: 'show A, fast', B: 'show B, random', C: 'show C, with sound',
                D: 'show D, fast, with full names', E: 'show E, slow, with full names',
                F: 'show F, Quentarbloom' };
  var phase = 'intro', chosen = '';
  function describe() {
    var text;
    if (stats.ended) text = 'The show has ended' + (chosen ? ' (' + SHOWS[chosen] + ')' : '') + '.';
    else if (phase === 'intro') text = 'dnasaver: the intro, the letters D, N and A over a field of base letters.';
    else if (phase === 'menu') text = 'The menu: A, fast; B, random; C, with sound; D, fast, with full names; ' +
                                      'E, slow, with full names; F, Quentarbloom. Press a letter.';
    else text = chosen ? 'Running: ' + SHOWS[chosen] + '. Escape ends it.' : 'A show is running. Escape ends it.';
    canvas.setAttribute('aria-label', text);
  }
  // Told by the program when the menu comes and goes: after it, the show last chosen runs.
  function menuShown(shown) {
    phase = shown ? 'menu' : phase === 'menu' ? 'show' : phase;
    describe();
  }
  // The menu takes the first letter from A to F it is given (or the address's).
  function choose(key) {
    if (chosen === '' && phase !== 'show' && /^[a-f]$/i.test(key)) chosen = key.toUpperCase();
  }

  // ------------------------------------------------------------ keys and buttons
  // Only a gesture that lets the page sound starts it (Escape, for one, is none).
  function gesture() {
    if (!navigator.userActivation || navigator.userActivation.isActive) startAudio();
  }
  function giveKey(name, modifiers) {
    program.stringToUTF8(name, program._dnasaver_key_name(), 64);
    if (!program._dnasaver_key_down(modifiers)) return false;
    if (modifiers === 0) choose(name);
    keyArrived();
    return true;
  }
  function press(character) {
    if (!ready || stats.ended) return;
    program._dnasaver_button(character);
    choose(String.fromCharCode(character));
    keyArrived();
  }
  // A to F and Escape reach the show wherever the focus is; its other keys while the
  // picture has the focus (or nothing has). Tab is the browser's, to reach the buttons,
  // where Enter and Space press them and the arrows move between them.
  function onButton(target) {
    return target instanceof HTMLButtonElement;
  }
  var ARROWS = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };
  window.addEventListener('keydown', function (event) {
    gesture();
    if (event.isComposing || event.key === 'Tab') return;
    var plain = !(event.ctrlKey || event.altKey || event.metaKey);
    if (onButton(event.target) && plain && event.key in ARROWS) {
      var shown = Array.prototype.filter.call(document.querySelectorAll('#keys button'),
                                              function (b) { return !b.hidden; });
      var at = shown.indexOf(event.target);
      shown[(at + ARROWS[event.key] + shown.length) % shown.length].focus();
      event.preventDefault();
      return;
    }
    if (!ready || stats.ended) return;
    var always = event.key === 'Escape' || /^[a-fA-F]$/.test(event.key);
    if (onButton(event.target) && !always) return;
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                    (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    if (giveKey(event.key, modifiers)) event.preventDefault();
  });
  for (var i = 0; i < keyButtons.length; i++) {
    keyButtons[i].addEventListener('click', function (event) {
      gesture();
      press(Number(event.currentTarget.dataset.key));
    });
  }
  // A click on a menu entry drawn on the canvas chooses it, as its key does.
  canvas.addEventListener('click', function (event) {
    gesture();
    if (!ready || stats.ended) return;
    var box = canvas.getBoundingClientRect();
    var column = Math.floor((event.clientX - box.left) / box.width * 80) + 1;
    var row = Math.floor((event.clientY - box.top) / box.height * 25) + 1;
    var key = program._dnasaver_menu_key_at(row, column);
    if (key !== 0) press(key);
  });

  // ------------------------------------------------------------ full screen
  // The stage goes full screen, with its buttons and status line. Where the browser
  // lets the page keep Escape there (keyboard lock), Escape reaches the show instead of
  // leaving full screen, until the show ends.
  var locked = false;
  function lockEscape() {
    if (stats.ended || !navigator.keyboard || !navigator.keyboard.lock) return;
    navigator.keyboard.lock(['Escape']).then(function () { locked = true; }, function () {});
  }
  function unlockEscape() {
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    locked = false;
  }
  fullButton.addEventListener('click', function () {
    gesture();
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(lockEscape, function (error) {
        say('Full screen was refused: ' + error.message);
      });
    }
  });
  document.addEventListener('fullscreenchange', function () {
    var full = document.fullscreenElement === stage;
    fullButton.textContent = full ? 'Leave full screen' : 'Full screen';
    if (!full) unlockEscape();
  });
  if (!document.fullscreenEnabled) fullButton.hidden = true;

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

  // ------------------------------------------------------------ ?saver
  // The show as the desktop's idle screen: no menu key, the pointer hidden, and any
  // key, click, touch or pointer motion beyond a few pixels, or the focus going to
  // another program, ends it, by the rule the desktop's saver follows (compiled into
  // the program). The events are the saver's only: none reaches the show as a key.
  var saver = new URLSearchParams(location.search).has('saver');
  var SAVER = { key: 0, button: 1, touch: 2, motion: 3, focusGained: 5, focusLost: 6 };
  function saverEvent(kind, x, y) {
    if (!saver || !ready || stats.ended) return;
    if (program._dnasaver_saver_event(kind, Math.round(x || 0), Math.round(y || 0))) wake();
  }
  if (saver) {
    stage.classList.add('saver');
    window.addEventListener('keydown', function (event) {
      if (stats.ended) return;  // the keys are the page's again, to start again
      event.preventDefault();
      event.stopImmediatePropagation();
      saverEvent(SAVER.key);
    }, true);
    window.addEventListener('pointerdown', function (event) {
      saverEvent(event.pointerType === 'touch' ? SAVER.touch : SAVER.button);
    }, true);
    window.addEventListener('wheel', function () { saverEvent(SAVER.button); }, { capture: true, passive: true });
    window.addEventListener('touchstart', function () { saverEvent(SAVER.touch); }, { capture: true, passive: true });
    window.addEventListener('pointermove', function (event) {
      if (event.pointerType !== 'touch') saverEvent(SAVER.motion, event.clientX, event.clientY);
    }, true);
    window.addEventListener('focus', function () { saverEvent(SAVER.focusGained); });
    window.addEventListener('blur', function () { saverEvent(SAVER.focusLost); });
  } else {
    // Over the running show the pointer hides after two seconds without motion.
    var still = 0;
    canvas.addEventListener('pointermove', function () {
      canvas.classList.remove('still');
      clearTimeout(still);
      still = setTimeout(function () {
        if (!stats.ended) canvas.classList.add('still');
      }, 2000);
    });
  }

  // ------------------------------------------------------------ a run
  // ?show=X starts show X after the intro, as --show X does; a value that names no
  // show gives the menu, as no value does, and the line under the picture says so.
  function showParam() {
    var show = new URLSearchParams(location.search).get('show');
    if (show === null && saver) show = 'F';
    if (show === null) return 0;
    if (/^[A-Fa-f]$/.test(show)) {
      chosen = show.toUpperCase();
      return chosen.charCodeAt(0);
    }
    var shown = show.length > 24 ? show.slice(0, 24) + '\u2026' : show;
    say('show=' + JSON.stringify(shown) + ' in the address names no show ' +
        '(a letter from A to F): the menu is shown instead.');
    return 0;
  }
  // The show's last picture goes on the canvas now, not at the next animation frame:
  // once the page says the show has ended, nothing changes the canvas any more. The
  // Escape key goes back to the browser, and the page offers a new run.
  function ended(message) {
    putDirty();
    stats.ended = true;
    ready = false;
    program = null;
    if (locked || document.fullscreenElement) unlockEscape();
    say(message);
    describe();
    for (var i = 0; i < keyButtons.length; i++) keyButtons[i].hidden = true;
    againButton.hidden = false;
    stage.classList.remove('saver');
    canvas.classList.remove('still');
    layOut();
    againButton.focus();
  }

  // A fresh run, as a reload gives one: a new instance of the program, which reads the
  // time of day as it starts; nothing of the run before is kept but the canvas, which
  // the new run's first frame covers.
  function start() {
    if (typeof DnaSaver !== 'function') {
      fail('The page\'s script, dnasaver.js, holds no program: it is not the one built with this page.');
      return;
    }
    if (sleeper !== null) clearTimeout(sleeper.timer);
    sleeper = null;
    image = null;
    imageAt = -1;
    dirty = null;
    returned = false;
    stats.ended = false;
    stats.failed = null;
    stats.runs++;
    say(LOADING);
    phase = 'intro';
    chosen = '';
    describe();
    for (var i = 0; i < keyButtons.length; i++) keyButtons[i].hidden = false;
    againButton.hidden = true;
    if (saver) stage.classList.add('saver');
    layOut();
    var run = stats.runs;
    var lastError = '';
    var instance = {
      // The program's file fetched here, so that a failure names what failed, and a
      // server that sends it as something other than application/wasm costs only the
      // faster start.
      instantiateWasm: function (imports, receive) {
        fetch('dnasaver.wasm', { credentials: 'same-origin' }).then(function (response) {
          if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
          if (WebAssembly.instantiateStreaming && /^application\/wasm\b/.test(response.headers.get('Content-Type')))
            return WebAssembly.instantiateStreaming(response, imports);
          return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
        }).then(function (result) {
          if (run === stats.runs) receive(result.instance, result.module);
        }, function (error) {
          fail('The program, dnasaver.wasm, could not be loaded: ' + (error.message || error) + '.');
        });
        return {};
      },
      onRuntimeInitialized: function () {
        if (run !== stats.runs) return;
        program = instance;
        ready = true;
        if (status.textContent === LOADING) say('');
      },
      onAbort: function (what) {
        fail('The program, dnasaver.wasm, stopped: ' + (lastError || what) + '.');
      },
      printErr: function (text) {
        lastError = text;
        console.warn(text);
      }
    };
    DnaSaver(instance).catch(function (error) {
      if (stats.failed === null) fail('The program, dnasaver.wasm, could not be started: ' + (lastError || error) + '.');
    });
  }
  againButton.addEventListener('click', function () {
    gesture();
    start();
    canvas.focus();
  });

  // Browsers let no page opened from a file fetch its program.
  var fromFile = location.protocol === 'file:';
  if (fromFile)
    fail('Opened from a file, the page cannot load its program: browsers let no such page fetch it. ' +
         'Serve this folder with any static web server and open its address, for example: ' +
         'python3 -m http.server -b 127.0.0.1 8000 in the folder, then http://127.0.0.1:8000/ ' +
         '(from the source, bash scripts/web builds the page and serves it).');
  // Kept by a service worker for use with no server or network (https, or 127.0.0.1
  // and localhost, only). A page that cannot have one works as before.
  if (!fromFile && 'serviceWorker' in navigator)
    navigator.serviceWorker.register('service-worker.js').catch(function () {});
  window.addEventListener('error', function (event) {
    var where = event.filename ? ' (' + event.filename.replace(/^.*\//, '') + ', line ' + event.lineno + ')' : '';
    fail('The page stopped on a JavaScript error' + where + ': ' + event.message);
  });

  return {
    start: fromFile ? function () {} : start,
    showFrame: showFrame, sleep: sleep, takeReturn: takeReturn, showParam: showParam, ended: ended,
    menuShown: menuShown,
    audioRate: function () { return audio !== null && audio.state === 'running' ? audio.sampleRate : 0; },
    audioTime: function () { return audio !== null ? audio.currentTime : 0; },
    audioPlay: audioPlay, audioStop: audioStop
  };
})();
