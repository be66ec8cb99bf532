// SPDX-License-Identifier: MIT
// The page side of the web display (platform/display/web): the desktop, the
// frame drawn around the program's canvas, its input, the wait, and the end.
//
// The desktop is the viewport: frame positions count from its lower-left
// corner, y upward, in CSS pixels, one pel each. The frame has a title bar
// (the title, the maximise and close controls its creation flags ask for)
// and a sizing border; the title bar moves it. The page's heading takes the
// top of the desktop: a frame the program places where it would not fit
// below it is given the largest frame that does, as if the user had sized
// it. Touch works as the mouse does: a tap is button 1 at that point, a long
// press button 2 there, and the title bar and the border follow a finger.
// The page loads the program itself (its script, then its wasm), so that
// every way loading can fail ends in a line on the page, a download from
// which nothing has come for 20 seconds too; until the program runs, a line
// says that it is loading. A page opened from a file says that it must be
// served. Once served, a service worker keeps the pages for offline use
// (quorvel-offline.js). A page address with ?fixed-clock=SECONDS fixes the
// program's clock (for tests): the calendar reads SECONDS and the timer
// moves only at quorvel.tick().
'use strict';
(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  const desktop = document.getElementById('desktop');
  const head = document.getElementById('page-head');

  // The web display's frame decorations and the creation flags (FCF_*).
  const BORDER = 4;
  const TITLE_BAR = 20;
  const FCF_TITLEBAR = 0x1, FCF_SYSMENU = 0x2, FCF_SIZEBORDER = 0x8, FCF_MINBUTTON = 0x10,
      FCF_MAXBUTTON = 0x20;
  // How much of the title bar stays on the desktop when the frame is moved.
  const GRIP = 40;
  // Where a corner starts along an edge of the sizing border, and the
  // smallest frame sizing makes.
  const CORNER = 16;
  const MIN_CX = 80, MIN_CY = 40;
  // The largest client the program holds: each side what its messages
  // carry, and the area that keeps its framebuffer and the canvas pels, four
  // bytes a pel each, well inside the program's memory (an 8K screen fits).
  const MAX_SIDE = 32767;
  const MAX_AREA = 1 << 25;
  // A touch held this long without moving is button 2; one that moves
  // farther than SLOP CSS pixels is no press.
  const LONG_PRESS_MS = 500;
  const SLOP = 10;
  // The page's events (platform/display/web/page_input.h): kind, x, y.
  const BUTTON1 = 1, BUTTON2 = 2, RESIZE = 3, CLOSE = 4, TICK = 5;
  // A download from which nothing has come for this long has stopped (a
  // phone that lost its network, a server that hangs in mid-file): the page
  // says so rather than wait for ever. A slow one that keeps arriving is
  // waited for however long it takes.
  const SILENCE_MS = 20000;

  const params = new URLSearchParams(location.search);
  const fixedClock = /^[0-9]{1,10}$/.test(params.get('fixed-clock') || '') &&
      Number(params.get('fixed-clock')) <= 4294967295 ? Number(params.get('fixed-clock')) : -1;

  const input = [];
  let wake = null;  // ends the program's wait while it waits
  let frame = null;  // the frame element and its parts, while open
  let image = null;  // ImageData over the display's canvas pels

  // What the page shows and has done, for the reader and for tests.
  const quorvel = window.quorvel = {
    program, frames: 0, rects: 0, presented: [0, 0], firstFrameMs: null, waiting: false,
    exitStatus: null,
    // One timer period on a fixed clock; the program has run it when this
    // returns.
    tick() {
      if (fixedClock >= 0) post(TICK, 0, 0);
    },
  };

  function post(kind, x, y) {
    if (quorvel.exitStatus !== null) return;
    input.push(kind, x, y);
    if (wake) wake();
  }

  // The browser's offset from UTC now, as a POSIX TZ (hours west of UTC).
  function timeZone() {
    const west = new Date().getTimezoneOffset();
    if (west === 0) return 'UTC0';
    const two = (n) => String(n).padStart(2, '0');
    const a = Math.abs(west), hh = two(Math.floor(a / 60)), mm = two(a % 60);
    // The name is the local offset as tzdata writes unnamed zones: <+0530>.
    return `<${west > 0 ? '-' : '+'}${hh}${mm}>${west > 0 ? '' : '-'}${hh}:${mm}`;
  }

  function control(label, name, onPress) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = name;
    button.title = label;
    button.setAttribute('aria-label', label);
    button.textContent = name === 'close' ? '\u00d7' : '\u25a1';
    button.addEventListener('pointerdown', (e) => e.stopPropagation());
    button.addEventListener('click', onPress);
    return button;
  }

  function openFrame(title, flags) {
    if (desktop === null) return false;
    const element = document.createElement('div');
    element.className = 'frame';
    element.hidden = true;
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-label', title);
    const canvas = document.createElement('canvas');
    canvas.width = 0;
    canvas.height = 0;
    frame = {element, canvas, context: null, x: 0, y: 0, cx: 0, cy: 0, clientCx: 0, clientCy: 0,
             titleBar: (flags & FCF_TITLEBAR) ? TITLE_BAR : 0, sizable: (flags & FCF_SIZEBORDER) !== 0,
             restore: null, asked: null};
    if (frame.titleBar) {
      const bar = document.createElement('div');
      bar.className = 'title-bar';
      const text = document.createElement('span');
      text.className = 'title';
      text.textContent = title;
      bar.appendChild(text);
      if (flags & FCF_MINBUTTON) bar.appendChild(control('Minimise', 'minimise', () => {}));
      if (flags & FCF_MAXBUTTON) bar.appendChild(control('Maximise', 'maximise', maximise));
      if (flags & FCF_SYSMENU) bar.appendChild(control('Close', 'close', () => post(CLOSE, 0, 0)));
      bar.addEventListener('pointerdown', (e) => drag(e, 'move'));
      element.appendChild(bar);
    }
    element.appendChild(canvas);
    frame.context = canvas.getContext('2d', {alpha: false});
    element.addEventListener('pointerdown', (e) => {
      if (e.target === element && frame.sizable) drag(e, edgesAt(e));
    });
    element.addEventListener('pointermove', (e) => {
      if (e.target === element && frame.sizable) element.style.cursor = cursorFor(edgesAt(e));
    });
    element.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('mousedown', press);
    canvas.addEventListener('pointerdown', touchPress);
    desktop.appendChild(element);
    return true;
  }

  function closeFrame() {
    if (frame === null) return;
    frame.element.remove();
    frame = null;
    image = null;
  }

  // Lays out the frame: outer rectangle on the desktop, client canvas size.
  function layOut(x, y, cx, cy, clientCx, clientCy) {
    Object.assign(frame, {x, y, cx, cy, clientCx, clientCy});
    const style = frame.element.style;
    style.left = `${x}px`;
    style.bottom = `${y}px`;
    style.width = `${cx}px`;
    style.height = `${cy}px`;
    const canvas = frame.canvas;
    if (canvas.width !== clientCx) canvas.width = clientCx;
    if (canvas.height !== clientCy) canvas.height = clientCy;
    canvas.style.width = `${clientCx}px`;
    canvas.style.height = `${clientCy}px`;
  }

  function placeFrame(x, y, cx, cy, clientCx, clientCy, show) {
    layOut(x, y, cx, cy, clientCx, clientCy);
    frame.asked = {x, y, cx, cy};
    fitAsked();
    if (show) {
      frame.element.hidden = false;
      frame.element.classList.add('active');
    }
  }

  // The desktop below the page's heading: where a frame fits.
  function room() {
    const top = head === null ? 0 : Math.ceil(head.getBoundingClientRect().bottom);
    return {cx: desktop.clientWidth, cy: Math.max(desktop.clientHeight - top, 0)};
  }

  // Along one side: a frame at p of size s in a room of r. One that does not
  // fit gets the largest size that does with the same margin on the far
  // side, or the whole room when that would be too small.
  function fitAlong(p, s, r, least) {
    if (p >= 0 && p + s <= r) return [p, s];
    const size = r - 2 * p >= least ? Math.min(s, r - 2 * p) : Math.min(s, r);
    return [Math.max(Math.min(p, r - size), 0), size];
  }

  // The program's placement, or the largest frame that fits the room.
  function fitAsked() {
    const a = frame.asked;
    if (a === null || frame.restore) return;
    const r = room();
    const [x, cx] = fitAlong(a.x, a.cx, r.cx, MIN_CX);
    const [y, cy] = fitAlong(a.y, a.cy, r.cy, MIN_CY);
    if (x !== frame.x || y !== frame.y || cx !== frame.cx || cy !== frame.cy) reshape(x, y, cx, cy);
  }

  // The user gives the frame a new outer rectangle: the program hears of
  // the new client size.
  function reshape(x, y, cx, cy) {
    const clientCx = Math.max(cx - 2 * BORDER, 0);
    const clientCy = Math.max(cy - 2 * BORDER - frame.titleBar, 0);
    const resized = clientCx !== frame.clientCx || clientCy !== frame.clientCy;
    layOut(x, y, cx, cy, clientCx, clientCy);
    if (resized) post(RESIZE, clientCx, clientCy);
  }

  // The frame's outer size with its client cut to what the program holds;
  // past the area the height gives way, or the width when only it grows.
  function held(cx, cy, widthGives) {
    const extraCx = 2 * BORDER, extraCy = 2 * BORDER + frame.titleBar;
    let clientCx = Math.min(cx - extraCx, MAX_SIDE), clientCy = Math.min(cy - extraCy, MAX_SIDE);
    if (clientCx * clientCy > MAX_AREA) {
      if (widthGives) {
        clientCx = Math.floor(MAX_AREA / clientCy);
      } else {
        clientCy = Math.floor(MAX_AREA / clientCx);
      }
    }
    return [Math.max(clientCx, 0) + extraCx, Math.max(clientCy, 0) + extraCy];
  }

  function maximise() {
    if (frame.restore) {
      const r = frame.restore;
      frame.restore = null;
      reshape(r.x, r.y, r.cx, r.cy);
    } else {
      frame.restore = {x: frame.x, y: frame.y, cx: frame.cx, cy: frame.cy};
      frame.asked = null;
      reshape(0, 0, ...held(desktop.clientWidth, desktop.clientHeight, false));
    }
  }

  function edgesAt(e) {
    const r = frame.element.getBoundingClientRect();
    const px = e.clientX - r.left, py = e.clientY - r.top;
    const nearLeft = px < CORNER, nearRight = px >= r.width - CORNER;
    const nearTop = py < CORNER, nearBottom = py >= r.height - CORNER;
    const onSide = px < BORDER || px >= r.width - BORDER;
    const onEnd = py < BORDER || py >= r.height - BORDER;
    return {
      left: nearLeft && (onSide || onEnd), right: nearRight && (onSide || onEnd),
      top: nearTop && (onSide || onEnd), bottom: nearBottom && (onSide || onEnd),
    };
  }

  function cursorFor(edges) {
    const ns = edges.top ? 'n' : edges.bottom ? 's' : '';
    const ew = edges.left ? 'w' : edges.right ? 'e' : '';
    return ns || ew ? `${ns}${ew}-resize` : 'default';
  }

  // Moves the frame (how = 'move') or sizes it by the given edges, following
  // the pointer until it is let go.
  function drag(e, how) {
    if (e.button !== 0 || frame.restore) return;
    e.preventDefault();
    // From now on the user places the frame.
    frame.asked = null;
    const start = {px: e.clientX, py: e.clientY, x: frame.x, y: frame.y, cx: frame.cx, cy: frame.cy};
    const target = e.currentTarget;
    target.setPointerCapture(e.pointerId);
    const follow = (m) => {
      if (frame === null) return;
      const dx = Math.round(m.clientX - start.px), dy = Math.round(m.clientY - start.py);
      if (how === 'move') {
        // The title bar stays where the pointer can reach it.
        const x = Math.min(Math.max(start.x + dx, GRIP - start.cx), desktop.clientWidth - GRIP);
        const top = Math.min(Math.max(start.y + start.cy - dy, frame.titleBar), desktop.clientHeight);
        reshape(x, top - start.cy, start.cx, start.cy);
        return;
      }
      let {cx, cy} = start;
      if (how.right) cx = Math.max(start.cx + dx, MIN_CX);
      if (how.left) cx = Math.max(start.cx - dx, MIN_CX);
      if (how.top) cy = Math.max(start.cy - dy, MIN_CY);
      if (how.bottom) cy = Math.max(start.cy + dy, MIN_CY);
      [cx, cy] = held(cx, cy, !how.top && !how.bottom);
      // The sides not dragged stay where they were.
      const x = how.left ? start.x + start.cx - cx : start.x;
      const y = how.bottom ? start.y + start.cy - cy : start.y;
      reshape(x, y, cx, cy);
    };
    const end = () => {
      target.removeEventListener('pointermove', follow);
      target.removeEventListener('pointerup', end);
      target.removeEventListener('pointercancel', end);
    };
    target.addEventListener('pointermove', follow);
    target.addEventListener('pointerup', end);
    target.addEventListener('pointercancel', end);
  }

  // The client pel (x, y upward) of a press the canvas received, clamped to
  // the client and turned upward as the desktop displays do (press.h); null
  // for a client without pels. The clamp matters: a mouse event gives whole
  // CSS pixels, truncated, so a press on the canvas's first row or column
  // reads as one pixel above or left of it when the frame does not lie at
  // whole pixels (a viewport or a zoom of fractional size).
  function clientPoint(clientX, clientY) {
    const canvas = frame.canvas;
    const r = canvas.getBoundingClientRect();
    if (r.width === 0 || r.height === 0 || canvas.width === 0 || canvas.height === 0) return null;
    const clamp = (v, n) => Math.min(Math.max(v, 0), n - 1);
    const x = clamp(Math.floor((clientX - r.left) * canvas.width / r.width), canvas.width);
    const down = clamp(Math.floor((clientY - r.top) * canvas.height / r.height), canvas.height);
    return {x, y: canvas.height - 1 - down};
  }

  // Whether a point of the viewport lies beside the canvas.
  function besideCanvas(clientX, clientY) {
    const r = frame.canvas.getBoundingClientRect();
    return clientX < r.left || clientX >= r.right || clientY < r.top || clientY >= r.bottom;
  }

  // A mouse press on the client: button 1 is the left button, button 2 the
  // right. Touches come as pointer events (touchPress).
  function press(e) {
    if (e.button !== 0 && e.button !== 2) return;
    e.preventDefault();
    if (e.sourceCapabilities && e.sourceCapabilities.firesTouchEvents) return;
    const at = clientPoint(e.clientX, e.clientY);
    if (at !== null) post(e.button === 0 ? BUTTON1 : BUTTON2, at.x, at.y);
  }

  // A touch on the client: lifted before LONG_PRESS_MS it is button 1 where
  // it came down, held that long button 2 there; moved away, nothing.
  function touchPress(e) {
    if (e.pointerType !== 'touch' || !e.isPrimary) return;
    e.preventDefault();  // no mouse events follow, no selection begins
    const canvas = frame.canvas;
    if (besideCanvas(e.clientX, e.clientY)) {
      // The browser gives the canvas a touch that came down beside it, on
      // the thin sizing border: that is the border's. (Pointer events give
      // fractions of a pixel, so this is where the touch really is.)
      if (frame.sizable) drag(e, edgesAt(e));
      return;
    }
    const at = clientPoint(e.clientX, e.clientY);
    if (at === null) return;
    canvas.setPointerCapture(e.pointerId);
    const start = {x: e.clientX, y: e.clientY};
    const stop = () => {
      clearTimeout(timer);
      canvas.removeEventListener('pointermove', moved);
      canvas.removeEventListener('pointerup', lifted);
      canvas.removeEventListener('pointercancel', stop);
    };
    const timer = setTimeout(() => {
      stop();
      post(BUTTON2, at.x, at.y);
    }, LONG_PRESS_MS);
    const moved = (m) => {
      if (m.pointerId === e.pointerId && Math.hypot(m.clientX - start.x, m.clientY - start.y) > SLOP) {
        stop();
      }
    };
    const lifted = (u) => {
      if (u.pointerId !== e.pointerId) return;
      stop();
      post(BUTTON1, at.x, at.y);
    };
    canvas.addEventListener('pointermove', moved);
    canvas.addEventListener('pointerup', lifted);
    canvas.addEventListener('pointercancel', stop);
  }

  function present(heap, pels, width, height, rects) {
    if (frame === null) return;
    const canvas = frame.canvas;
    if (canvas.width !== width || canvas.height !== height) return;  // a resize is on its way
    if (image === null || image.data.buffer !== heap.buffer || image.data.byteOffset !== pels ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pels, width * height * 4), width,
                            height);
    }
    // Each rectangle: left, top row, right, the row below its last (rows from the top).
    for (let i = 0; i < rects.length; i += 4) {
      frame.context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2] - rects[i],
                                 rects[i + 3] - rects[i + 1]);
    }
    if (quorvel.frames === 0) quorvel.firstFrameMs = performance.now();
    quorvel.frames++;
    quorvel.presented = [width, height];
    quorvel.rects += rects.length / 4;
  }

  function wait(timeoutMs, wakeUp) {
    if (input.length > 0) {
      wakeUp();
      return;
    }
    let timer = null;
    quorvel.waiting = true;
    wake = () => {
      wake = null;
      quorvel.waiting = false;
      if (timer !== null) clearTimeout(timer);
      wakeUp();
    };
    // Browsers fire a timer of more than 2^31 - 1 ms at once.
    if (timeoutMs >= 0) timer = setTimeout(wake, Math.min(Math.ceil(timeoutMs), 0x7FFFFFFF));
  }

  function takeInput(heap32, at, max) {
    const n = Math.min(max, input.length / 3);
    heap32.set(input.splice(0, 3 * n), at);
    return n;
  }

  // The program's last line on standard error, which says why it stopped
  // (the shell's "cannot open a window: ..." or "out of memory"), without
  // the program's name before it.
  let lastError = '';
  function printErr(text) {
    console.warn(text);
    const at = text.indexOf(': ');
    lastError = at >= 0 ? text.slice(at + 2) : text;
  }

  // The program is no more: no frame, no wait. The page says why in one
  // line, with a link that loads the page afresh when starting it again can
  // help.
  function stop(line, again) {
    closeFrame();
    loaded();
    wake = null;
    quorvel.waiting = false;
    const note = document.getElementById('ended');
    if (note === null) return;
    note.textContent = again ? `${line} ` : line;
    if (again) {
      const link = document.createElement('a');
      link.href = location.href;
      link.textContent = 'Start it again';
      note.appendChild(link);
    }
    note.hidden = false;
  }

  // The program has returned its exit status: 1 after its window was
  // closed, anything else after a failure it named on standard error.
  function ended(status) {
    quorvel.exitStatus = status;
    console.info(`${program} has ended with exit status ${status}.`);
    if (status === 1) {
      stop('The window was closed.', true);
    } else if (lastError !== '') {
      stop(`${program} stopped: ${lastError}.`, true);
    } else {
      stop(`${program} stopped (exit status ${status}).`, true);
    }
  }

  // Loading failed: the program never ran.
  function cannotLoad(why) {
    quorvel.stopped = why;
    console.error(`${program} could not be loaded: ${why}`);
    stop(`${program} could not be loaded: ${why}.`, true);
  }

  // What a failed request for one of the program's files tells the user.
  function notArrived(file, response) {
    if (response) {
      return `the server answered "${`${response.status} ${response.statusText}`.trim()}" for ${file}`;
    }
    if (!navigator.onLine) return `the browser is offline, and ${file} is not kept for offline use`;
    return `the connection to the server broke off or was blocked while ${file} was loading`;
  }

  // The line that says the program is loading, until it runs or cannot.
  function loading(text) {
    const line = document.getElementById('loading');
    if (line === null) return;
    line.textContent = text;
    line.hidden = false;
  }

  function loaded() {
    const line = document.getElementById('loading');
    if (line !== null) line.hidden = true;
  }

  // One of the program's files, whole, with how much of it has come told to
  // arrived(bytes, total or 0). It fails with what the user is told: the
  // server's answer, the connection lost, or nothing more coming for
  // SILENCE_MS (the request is given up, so that no late byte starts the
  // program under a line that says it could not be loaded).
  async function download(file, arrived) {
    const abort = new AbortController();
    let silent = false;
    let timer = 0;
    let length = 0;
    const heard = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        silent = true;
        abort.abort();
      }, SILENCE_MS);
    };
    const lost = () => new Error(silent ?
        `the server sent nothing${length > 0 ? ' more' : ''} of ${file} for ` +
            `${SILENCE_MS / 1000} seconds` :
        notArrived(file, null));
    heard();
    try {
      const response = await fetch(file, {credentials: 'same-origin', signal: abort.signal})
          .catch(() => { throw lost(); });
      if (!response.ok) throw new Error(notArrived(file, response));
      heard();
      // The whole size, when the length the server gives is that of the file.
      const given = Number(response.headers.get('Content-Length'));
      const total = response.headers.get('Content-Encoding') === null && given > 0 ? given : 0;
      const reader = response.body.getReader();
      const parts = [];
      for (;;) {
        const part = await reader.read().catch(() => { throw lost(); });
        if (part.done) break;
        heard();
        parts.push(part.value);
        length += part.value.length;
        arrived(length, total);
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes;
    } finally {
      clearTimeout(timer);
    }
  }

  // The program's wasm, fetched and started by the page (emscripten's
  // instantiateWasm), so that each way it can fail is told on the page.
  function instantiateWasm(imports, receive) {
    const file = `${program}.wasm`;
    const kB = (n) => Math.ceil(n / 1000);
    download(file, (length, total) => {
      loading(`Loading ${program}\u2026 ${kB(length)} kB${total > 0 ? ` of ${kB(total)} kB` : ''}`);
    }).then((bytes) => WebAssembly.instantiate(bytes, imports).catch((e) => {
      throw new Error(`this browser cannot run ${file} (${e.message})`);
    })).then((result) => {
      loaded();
      receive(result.instance, result.module);
    }, (e) => cannotLoad(e.message));
    return {};
  }

  // A maximised frame follows the viewport; one the user has not placed is
  // fitted again (a phone turned).
  window.addEventListener('resize', () => {
    if (frame === null) return;
    if (frame.restore) {
      reshape(0, 0, ...held(desktop.clientWidth, desktop.clientHeight, false));
    } else {
      fitAsked();
    }
  });

  // The page going away closes the frame: the program ends inside this
  // handler. A page brought back from the browser's cache starts afresh.
  window.addEventListener('pagehide', () => post(CLOSE, 0, 0));
  window.addEventListener('pageshow', (e) => {
    if (e.persisted && quorvel.exitStatus !== null) location.reload();
  });

  window.Module = {
    quorvelPage: {
      fixedClock: () => fixedClock, timeZone, openFrame, closeFrame, placeFrame, present, wait,
      takeInput, ended,
    },
    instantiateWasm,
    printErr,
    // The program broke down while it ran.
    onAbort(what) {
      quorvel.stopped = String(what);
      console.error(`${program} has stopped: ${what}`);
      stop(`${program} stopped on an error of its own${what ? ` (${what})` : ''}.`, true);
    },
  };

  if (location.protocol === 'file:') {
    // Browsers give a page opened from a file none of the program's files.
    const name = location.pathname.slice(location.pathname.lastIndexOf('/') + 1);
    quorvel.stopped = 'opened from a file';
    stop(`This page must be served, not opened from a file: run scripts/web in Quorvel's ` +
         `source folder and open http://127.0.0.1:8000/${name}`, false);
    return;
  }
  // The program's script, fetched as its wasm is so that it too is given up
  // when it stops arriving, then run from what came.
  loading(`Loading ${program}\u2026`);
  download(`${program}.js`, () => {}).then((bytes) => {
    const code = document.createElement('script');
    code.src = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
    code.addEventListener('load', () => URL.revokeObjectURL(code.src));
    document.body.appendChild(code);
  }, (e) => cannotLoad(e.message));
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('quorvel-offline.js').catch((e) => {
      console.warn(`${program} will not be kept for offline use: ${e.message}`);
    });
  }
})();
