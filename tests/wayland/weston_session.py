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
import subprocess
import time

from pictures import BLACK
from png import decode_png as parse_png  # noqa: F401
from processes import Session, SupportError, start_xvfb, stop, wait_until  # noqa: F401

TOOL_TIMEOUT = 10.0
WIDTH = 1024
HEIGHT = 640
BACKGROUND = 0x406080

SessionError = SupportError


class WestonSession(Session):
    def __init__(self, backend, scale=1):
        if backend not in ("headless", "x11"):
            raise SessionError("unknown backend " + backend)
        super().__init__("quorvel-wayland-")
        self.backend = backend
        self.scale = scale  # the output's: its pixels per surface unit
        self.runtime = os.path.join(self.tmp.name, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "wayland-quorvel"
        self.xvfb = None
        self.weston = None
        self.x_display = None
        try:
            if backend == "x11":
                self._start_xvfb()
            self._start_weston()
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self):
        self.xvfb, self.x_display = start_xvfb(self.log("xvfb.log"), WIDTH, HEIGHT)
        self.serve(self.xvfb)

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
        self.weston = self.serve(subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                                  stderr=self.log("weston.log"),
                                                  start_new_session=True))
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

    def start(self, argv, env=None, **options):
        options.setdefault("cwd", self.tmp.name)
        return self.launch(argv, env or self.env(), **options)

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

    def shown_client(self):
        """(client pels, area) of the client on the output now, or None."""
        shot = self.screenshot()
        area = WestonSession.client_area(shot)
        return (shot.crop(*area), area) if area else None

    def client_picture(self, timeout=5.0):
        """The client's pels, once a client shows."""
        return wait_until(self.shown_client, timeout, "a client on black", interval=0.05)

    def first_frame(self, proc, timeout=10.0):
        """(client pels, area) once the client shows more than one colour: the
        program has drawn its first frame. The program's end before that
        fails at once, with what it wrote."""
        def drawn():
            if proc.poll() is not None:
                raise AssertionError("the program ended with status %d: %s" % (
                    proc.returncode, proc.stderr.read().decode(errors="replace")))
            shown = self.shown_client()
            return shown if shown and len(shown[0].colours()) > 1 else None
        return wait_until(drawn, timeout, "the window with its first frame", interval=0.05)

    def start_probe(self, probe, frames=None):
        """Starts the present probe, which shows a first picture and a run of
        frames (its own number, or `frames`), writes its framebuffer (4-byte
        little-endian pels) to a file and then says "ready WIDTH HEIGHT":
        (the probe's process, the framebuffer's rows of 0xRRGGBB pels, top
        first). The probe's end before that fails at once, with what it
        wrote."""
        path = os.path.join(self.tmp.name, "framebuffer")
        proc = self.start([probe, path] + ([] if frames is None else [str(frames)]))
        line = proc.stdout.readline().decode()
        if not line.startswith("ready"):
            proc.wait(timeout=10)
            raise AssertionError("the probe ended: " + proc.stderr.read().decode(errors="replace"))
        width, height = (int(v) for v in line.split()[1:3])
        with open(path, "rb") as f:
            data = f.read()
        rows = [[int.from_bytes(data[(y * width + x) * 4:(y * width + x) * 4 + 3], "little")
                 for x in range(width)] for y in range(height)]
        return proc, rows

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
