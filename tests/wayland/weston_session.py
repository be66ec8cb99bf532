# SPDX-License-Identifier: MIT
"""A private weston for driving a real Wayland client.

    WestonSession("headless")   weston's headless backend (pixman), no seat
    WestonSession("x11")        weston's X11 backend in a private Xvfb, with a
                                seat: xdotool on the Xvfb moves weston's pointer

Each session has its own XDG_RUNTIME_DIR (a 0700 temporary directory), its
own weston.ini (a plain background, no panel) and, for x11, its own Xvfb.
weston runs with --debug, which lets weston-screenshooter take the output's
pels. Every wait is bounded; close() stops everything started here, also
when a test fails. Only the Python standard library is used.
"""

import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import BLACK, Picture  # noqa: E402

TOOL_TIMEOUT = 10.0
WIDTH = 1024
HEIGHT = 640
BACKGROUND = 0x406080


class SessionError(Exception):
    pass


def wait_until(condition, timeout, what, interval=0.01):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise SessionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _unfilter(raw, width, height, step):
    stride = width * step
    out = bytearray(stride * height)
    prev = bytearray(stride)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(step, stride):
                line[i] = (line[i] + line[i - step]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - step] if i >= step else 0
                b = prev[i]
                c = prev[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        elif kind != 0:
            raise SessionError("bad PNG filter %d" % kind)
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return out


def parse_png(data):
    """Reads an 8-bit RGB or RGBA PNG, as weston-screenshooter writes it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SessionError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise SessionError("unexpected PNG format %d/%d" % (depth, colour_type))
    step = 3 if colour_type == 2 else 4
    pels = _unfilter(zlib.decompress(idat), width, height, step)
    rows = []
    for y in range(height):
        base = y * width * step
        rows.append([pels[base + x * step] << 16 | pels[base + x * step + 1] << 8
                     | pels[base + x * step + 2] for x in range(width)])
    return Picture(width, height, rows)


def start_xvfb(log, width=WIDTH, height=HEIGHT):
    """A private Xvfb on a free display number: (process, display name)."""
    read_end, write_end = os.pipe()
    try:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
            start_new_session=True)
    finally:
        os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    os.set_blocking(read_end, False)
    try:
        while not number.endswith(b"\n"):
            if proc.poll() is not None:
                raise SessionError("Xvfb exited with status %d" % proc.returncode)
            if time.monotonic() >= deadline:
                _stop(proc)
                raise SessionError("Xvfb did not report a display number")
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.01)
                continue
            if not chunk:
                raise SessionError("Xvfb closed its display pipe")
            number += chunk
    finally:
        os.close(read_end)
    return proc, ":" + number.decode().strip()


class WestonSession:
    def __init__(self, backend, scale=1):
        if backend not in ("headless", "x11"):
            raise SessionError("unknown backend " + backend)
        self.backend = backend
        self.scale = scale
        self.tmp = tempfile.TemporaryDirectory(prefix="quorvel-wayland-")
        self.runtime = os.path.join(self.tmp.name, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "wayland-quorvel"
        self.xvfb = None
        self.weston = None
        self.x_display = None
        self.programs = []
        self.logs = []
        try:
            if backend == "x11":
                self._start_xvfb()
            self._start_weston()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _log(self, name):
        log = open(os.path.join(self.tmp.name, name), "w")
        self.logs.append(log)
        return log

    def log_text(self, name):
        with open(os.path.join(self.tmp.name, name), errors="replace") as f:
            return f.read()

    def _start_xvfb(self):
        self.xvfb, self.x_display = start_xvfb(self._log("xvfb.log"))

    def _start_weston(self):
        config = os.path.join(self.tmp.name, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff%06x\n"
                    "panel-position=none\nlocking=false\nanimation=none\n"
                    "startup-animation=none\nclose-animation=none\n"
                    "focus-animation=none\n" % BACKGROUND)
        argv = ["weston", "--config=" + config, "--socket=" + self.socket, "--debug",
                "--idle-time=0"]
        env = self._weston_env()
        if self.backend == "headless":
            argv += ["--backend=headless-backend.so", "--use-pixman",
                     "--width=%d" % WIDTH, "--height=%d" % HEIGHT]
        else:
            argv += ["--backend=x11-backend.so", "--use-pixman",
                     "--width=%d" % WIDTH, "--height=%d" % HEIGHT]
        if self.scale != 1:
            argv.append("--scale=%d" % self.scale)
        self.weston = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                       stderr=self._log("weston.log"),
                                       start_new_session=True)
        socket_path = os.path.join(self.runtime, self.socket)

        def ready():
            if self.weston.poll() is not None:
                raise SessionError("weston exited with status %d: %s" % (
                    self.weston.returncode, self.log_text("weston.log")[-2000:]))
            # The shell's background is up once a screenshot shows it.
            if not os.path.exists(socket_path):
                return False
            try:
                shot = self.screenshot()
            except SessionError:
                return False
            # Away from the middle, where the pointer may be.
            return all(shot.pel(x, y) == BACKGROUND
                       for x, y in ((100, 100), (WIDTH - 100, HEIGHT - 100)))
        try:
            wait_until(ready, 20, "weston to start", interval=0.1)
        except SessionError as error:
            raise SessionError("%s: %s" % (error, self.log_text("weston.log")[-1500:]))

    def _weston_env(self):
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = self.runtime
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("WAYLAND_SOCKET", None)
        if self.x_display:
            env["DISPLAY"] = self.x_display
        else:
            env.pop("DISPLAY", None)
        return env

    def env(self):
        """A client's environment: this weston, no X server."""
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["WAYLAND_DISPLAY"] = self.socket
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_SOCKET", None)
        return env

    def x_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.x_display
        return env

    def start(self, argv, env=None):
        proc = subprocess.Popen(argv, env=env or self.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True,
                                cwd=self.tmp.name)
        self.programs.append(proc)
        return proc

    def capture(self):
        """The whole output as weston-screenshooter's PNG (about 30 ms; reading
        it takes ten times as long, so a test that must see a moment takes
        captures first and reads them after)."""
        shots = os.path.join(self.tmp.name, "shots")
        os.makedirs(shots, exist_ok=True)
        for name in os.listdir(shots):
            os.unlink(os.path.join(shots, name))
        result = subprocess.run(["weston-screenshooter"], env=self.env(), cwd=shots,
                                capture_output=True, timeout=TOOL_TIMEOUT)
        names = [n for n in os.listdir(shots) if n.endswith(".png")]
        if result.returncode != 0 or not names:
            raise SessionError("weston-screenshooter failed (%d): %s" % (
                result.returncode, result.stderr.decode(errors="replace").strip()))
        with open(os.path.join(shots, names[0]), "rb") as f:
            return f.read()

    def screenshot(self):
        """The whole output's pels."""
        return parse_png(self.capture())

    @staticmethod
    def client_area(shot, least=40):
        """(left, top, width, height) of the client: the extent of the rows and
        columns with many exactly black pels, which only a client on black has
        (the decorations, shadows and background are never pure black, and the
        pointer's outline is too small to count)."""
        rows = [y for y in range(shot.height) if shot.rows[y].count(BLACK) >= least]
        if not rows:
            return None
        top, bottom = rows[0], rows[-1]
        counts = [0] * shot.width
        for y in range(top, bottom + 1):
            for x, p in enumerate(shot.rows[y]):
                if p == BLACK:
                    counts[x] += 1
        cols = [x for x in range(shot.width) if counts[x] >= least]
        return cols[0], top, cols[-1] - cols[0] + 1, bottom - top + 1

    def client_picture(self, timeout=5.0):
        """The client's pels, once a client shows."""
        def found():
            shot = self.screenshot()
            area = WestonSession.client_area(shot)
            return (shot.crop(*area), area) if area else None
        return wait_until(found, timeout, "a client on black", interval=0.05)

    def kill_compositor(self):
        self.weston.kill()
        self.weston.wait(timeout=10)

    # ---- the seat (x11 backend only) ---------------------------------------
    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.x_env(),
                                capture_output=True, timeout=TOOL_TIMEOUT)
        if result.returncode != 0:
            raise SessionError("xdotool failed: " + result.stderr.decode(errors="replace"))

    def pointer_to(self, x, y):
        """Moves weston's pointer to an output pel. weston follows the X
        pointer's moves, so the pointer is first pinned in the top-left
        corner, where both are at 0, 0."""
        self.xdotool("mousemove", "--sync", WIDTH - 1, HEIGHT - 1)
        self.xdotool("mousemove", "--sync", 0, 0)
        time.sleep(0.05)
        self.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.05)

    def click(self, x, y, button):
        self.pointer_to(x, y)
        self.xdotool("click", button)

    def close(self):
        for proc in self.programs:
            _stop(proc)
        self.programs = []
        for name in ("weston", "xvfb"):
            proc = getattr(self, name)
            if proc is not None:
                _stop(proc)
                setattr(self, name, None)
        for log in self.logs:
            log.close()
        self.logs = []
        self.tmp.cleanup()


def _stop(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=5)
    for stream in (proc.stdout, proc.stderr):
        if stream is not None:
            stream.close()
