# SPDX-License-Identifier: MIT
"""A private X server for driving a real program: Xvfb on a free display
number, optionally IceWM with a private configuration (no taskbar), and the
tools to find, measure, photograph, click, resize and close a window.

Every wait is bounded; everything started here is stopped by close(), which
runs even when a test fails. Only the Python standard library is used, with
Debian's X tools (xdotool, xwininfo, xprop, xwd, wmctrl) and libX11 through
ctypes for the one request no tool sends: a bare WM_DELETE_WINDOW.
"""

import array
import ctypes
import os
import struct
import subprocess
import sys
import time

from pictures import Picture
from processes import Session, SupportError, start_xvfb, stop, wait_until  # noqa: F401

TOOL_TIMEOUT = 10.0  # seconds for any one X tool

XSessionError = SupportError


def parse_xwd(data):
    """Reads an xwd dump of a TrueColor window (ZPixmap, 24 or 32 bits)."""
    if len(data) < 100:
        raise XSessionError("short xwd dump")
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask,
     green_mask, blue_mask, _bits_per_rgb, _map_entries, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise XSessionError("unexpected xwd format %d/%d" % (pixmap_format, bits_per_pixel))
    return _picture(data, header_size + 12 * ncolors, width, height, bytes_per_line,
                    bits_per_pixel, byte_order, (red_mask, green_mask, blue_mask))


def _picture(data, offset, width, height, bytes_per_line, bits_per_pixel, byte_order, masks):
    """The pels of a ZPixmap image of 24 or 32 bits a pel (byte_order 0: least
    significant byte first)."""
    red_mask, green_mask, blue_mask = masks
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel_shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [channel_shift(m) for m in (red_mask, green_mask, blue_mask)]
    common = (bits_per_pixel == 32 and byte_order == 0 and
              (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF))
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        if common:
            # The usual layout is ours already: one little-endian word a pel.
            words = array.array("I", line)
            if sys.byteorder != "little":
                words.byteswap()
            rows.append([v & 0xFFFFFF for v in words])
            continue
        row = []
        for x in range(width):
            v = int.from_bytes(line[x * step:(x + 1) * step], order)
            row.append((((v & red_mask) >> shifts[0]) & 0xFF) << 16
                       | (((v & green_mask) >> shifts[1]) & 0xFF) << 8
                       | (((v & blue_mask) >> shifts[2]) & 0xFF))
        rows.append(row)
    return Picture(width, height, rows)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XSession(Session):
    """Xvfb (1024 x 768, 24 bits deep unless asked) and, when asked, IceWM.
    Use as a context manager.

    shared_memory=False starts the server without its MIT-SHM extension, as a
    remote server would be; server_args are added to the server's command
    line (-auth FILE, for instance)."""

    SCREEN_WIDTH = 1024
    SCREEN_HEIGHT = 768

    def __init__(self, window_manager=None, shared_memory=True, depth=24, server_args=()):
        super().__init__("quorvel-x11-")
        self.window_manager = window_manager
        self.shared_memory = shared_memory
        self.depth = depth
        self.server_args = list(server_args)
        self.server = None
        self.wm = None
        self.display = None
        self._client = None
        try:
            self._start_server()
            if window_manager == "icewm":
                self._start_icewm()
            elif window_manager is not None:
                raise XSessionError("unknown window manager " + window_manager)
        except BaseException:
            self.close()
            raise

    # ---- life cycle -----------------------------------------------------------------
    def _start_server(self):
        args = ([] if self.shared_memory else ["-extension", "MIT-SHM"]) + self.server_args
        self.server, self.display = start_xvfb(self.log("xvfb.log"), self.SCREEN_WIDTH,
                                               self.SCREEN_HEIGHT, self.depth, args)
        self.serve(self.server)

    def _start_icewm(self):
        config = os.path.join(self.tmp.name, "icewm")
        os.makedirs(config)
        with open(os.path.join(config, "preferences"), "w") as f:
            # No taskbar, and no status pop-ups over the client.
            f.write("ShowTaskBar=0\nShowWorkspaceStatus=0\nShowMoveSizeStatus=0\n")
        env = self.env()
        env["ICEWM_PRIVCFG"] = config
        self.wm = self.serve(subprocess.Popen(
            ["icewm"], env=env, stdout=subprocess.DEVNULL,
            stderr=self.log("icewm.log"),
            start_new_session=True))
        # The window manager is ready once it has announced itself (EWMH).
        wait_until(lambda: self._wm_check_window(), 15, "IceWM to start")

    def _wm_check_window(self):
        if self.wm is not None and self.wm.poll() is not None:
            raise XSessionError("IceWM exited with status %d" % self.wm.returncode)
        out = self.tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def kill_server(self):
        """Ends the X server at once (a lost connection for its clients)."""
        self.server.kill()
        self.server.wait(timeout=10)

    # ---- programs and tools ------------------------------------------------------------
    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def start(self, argv, env=None, **options):
        return self.launch(argv, env or self.env(), **options)

    def tool(self, argv, check=True, binary=False):
        result = subprocess.run(argv, env=self.env(), capture_output=True,
                                timeout=TOOL_TIMEOUT)
        if check and result.returncode != 0:
            raise XSessionError("%s failed (%d): %s" % (
                argv[0], result.returncode, result.stderr.decode(errors="replace").strip()))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    # ---- windows -----------------------------------------------------------------------
    def find_window(self, proc, title="Quorvel", timeout=10):
        """The mapped window of the process with exactly this title."""
        def search():
            if proc.poll() is not None:
                raise XSessionError("program exited with status %d: %s" % (
                    proc.returncode, proc.stderr.read().decode(errors="replace")))
            out = self.tool(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid),
                             "--name", "^%s$" % title], check=False)
            ids = [int(line) for line in out.split()]
            return ids[0] if ids else None
        return wait_until(search, timeout, "the window titled %r" % title)

    def window_info(self, window):
        """(x, y, width, height, border) of a window, y downward from the screen top."""
        out = self.tool(["xwininfo", "-id", str(window)])
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]), int(values["Border width"]))

    def top_level(self, window):
        """The window, or its window manager frame: the ancestor that is a child of the root."""
        current = window
        for _ in range(16):
            out = self.tool(["xwininfo", "-tree", "-id", str(current)])
            root = parent = None
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = int(line.split()[3], 16)
                elif line.startswith("Parent window id:"):
                    parent = int(line.split()[3], 16)
            if parent is None or parent == root:
                return current
            current = parent
        raise XSessionError("no top-level ancestor")

    def outer_frame(self, window):
        """(left, bottom, width, height) of the frame, y upward from the screen's bottom."""
        frame = self.top_level(window)
        x, y, width, height, border = self.window_info(frame)
        outer_w = width + 2 * border
        outer_h = height + 2 * border
        return (x - border, self.SCREEN_HEIGHT - (y - border + outer_h), outer_w, outer_h)

    def client_size(self, window):
        _, _, width, height, _ = self.window_info(window)
        return width, height

    def atoms(self, window, prop):
        out = self.tool(["xprop", "-id", str(window), prop], check=False)
        _, _, value = out.partition("=")
        return [a.strip() for a in value.split(",") if a.strip()]

    def root_atoms(self, prop):
        out = self.tool(["xprop", "-root", prop], check=False)
        _, _, value = out.partition("#") if "#" in out else out.partition("=")
        return [a.strip() for a in value.split(",") if a.strip()]

    def capture(self, window):
        """The window's image as the server has it now, read within a few
        milliseconds and not yet decoded: picture() decodes it. For pictures
        taken close together in time (xwd takes tens of milliseconds)."""
        if self._client is None:
            self._client = XClient(self.display)
        return self._client.image(window)

    @staticmethod
    def picture(capture):
        return _picture(*capture)

    def next_frames(self, window, frames, timeout=2.0):
        """The window's picture now and at each of its next so many frames:
        an image every 5 ms (a tick is 50), kept when it differs from the
        one before. So a test sees what shows within so many ticks of a
        moment however busy the machine is. All are taken first and decoded
        after, for decoding one takes longer than taking it."""
        deadline = time.monotonic() + timeout
        captures = [self.capture(window)]
        while len(captures) <= frames and time.monotonic() < deadline:
            time.sleep(0.005)
            capture = self.capture(window)
            if capture[0] != captures[-1][0]:
                captures.append(capture)
        return [self.picture(capture) for capture in captures]

    def close(self):
        if self._client is not None:
            self._client.close()
            self._client = None
        super().close()

    def screenshot(self, window, timeout=2.0):
        """The window's pels. While a window manager reparents the window it is
        briefly not viewable and X refuses the image (BadMatch): try again, for
        a bounded time."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return parse_xwd(self.tool(["xwd", "-silent", "-id", str(window)], binary=True))
            except XSessionError as error:
                if "BadMatch" not in str(error) or time.monotonic() >= deadline:
                    raise
            time.sleep(0.01)

    # ---- input ---------------------------------------------------------------------------
    def click(self, window, x, y_up, button):
        """A press and release of the button at the client pel (x, y upward)."""
        _, height = self.client_size(window)
        self.tool(["xdotool", "mousemove", "--window", str(window), str(x),
                   str(height - 1 - y_up), "click", str(button)])

    def resize(self, window, width, height):
        self.tool(["xdotool", "windowsize", str(window), str(width), str(height)])

    def close_through_window_manager(self, window):
        self.tool(["wmctrl", "-i", "-c", hex(window)])

    def send_delete_window(self, window):
        """WM_DELETE_WINDOW straight to the client, as a window manager sends it."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.c_long, ctypes.POINTER(_XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise XSessionError("cannot open " + self.display)
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)


class _XAnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong)]


class SetWindowAttributes(ctypes.Structure):  # XSetWindowAttributes
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class _XImage(ctypes.Structure):  # XImage, up to its masks
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


@ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
def _ignore_x_errors(display, event):
    return 0


class XClient:
    """A connection of the test's own through libX11 (ctypes), for what no
    tool does: a window over another, a ping, the colour map filled."""

    def __init__(self, display):
        x11 = ctypes.CDLL("libX11.so.6")
        for name, restype, argtypes in (
                ("XOpenDisplay", ctypes.c_void_p, [ctypes.c_char_p]),
                ("XDefaultRootWindow", ctypes.c_ulong, [ctypes.c_void_p]),
                ("XDefaultColormap", ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_int]),
                ("XCreateSimpleWindow", ctypes.c_ulong,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]),
                ("XChangeWindowAttributes", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]),
                ("XMapRaised", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XDestroyWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XInternAtom", ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
                ("XSelectInput", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]),
                ("XSendEvent", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_long, ctypes.c_void_p]),
                ("XPending", ctypes.c_int, [ctypes.c_void_p]),
                ("XNextEvent", ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
                ("XSync", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
                ("XFlush", ctypes.c_int, [ctypes.c_void_p]),
                ("XAllocColorCells", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p, ctypes.c_uint,
                  ctypes.c_void_p, ctypes.c_uint]),
                ("XGetGeometry", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_void_p,
                  ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                  ctypes.c_void_p]),
                ("XGetImage", ctypes.POINTER(_XImage),
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]),
                ("XFree", ctypes.c_int, [ctypes.c_void_p]),
                ("XSetErrorHandler", ctypes.c_void_p, [ctypes.c_void_p]),
                ("XCloseDisplay", ctypes.c_int, [ctypes.c_void_p])):
            function = getattr(x11, name)
            function.restype = restype
            function.argtypes = argtypes
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise XSessionError("cannot open " + display)
        self.root = x11.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def image(self, window):
        """GetImage of the whole window: the arguments of _picture(), or
        XSessionError when the server refuses it."""
        values = [ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                  ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()]
        # A refused request (a window gone, or not viewable) is an answer
        # here, not the end of the test's process.
        previous = self.x11.XSetErrorHandler(ctypes.cast(_ignore_x_errors, ctypes.c_void_p))
        try:
            image = None
            if self.x11.XGetGeometry(self.dpy, window, *[ctypes.byref(v) for v in values]):
                image = self.x11.XGetImage(self.dpy, window, 0, 0, values[3].value,
                                           values[4].value, 0xFFFFFFFF, 2)
        finally:
            self.x11.XSetErrorHandler(previous)
        if not image:
            raise XSessionError("GetImage of window %d refused" % window)
        try:
            i = image.contents
            if i.bits_per_pixel not in (24, 32):
                raise XSessionError("unexpected image of %d bits a pel" % i.bits_per_pixel)
            data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
            return (data, 0, i.width, i.height, i.bytes_per_line, i.bits_per_pixel,
                    i.byte_order, (i.red_mask, i.green_mask, i.blue_mask))
        finally:
            self.x11.XFree(image.contents.data)
            self.x11.XFree(image)

    def cover(self, x, y, width, height, seconds):
        """A window over the given part of the screen for a while: what it
        covered is exposed when it goes."""
        cover = self.x11.XCreateSimpleWindow(self.dpy, self.root, x, y, width, height, 0, 0, 0)

        attributes = SetWindowAttributes()
        # override_redirect, so that no window manager frames it.
        attributes.override_redirect = 1
        self.x11.XChangeWindowAttributes(self.dpy, cover, 1 << 9, ctypes.byref(attributes))
        self.x11.XMapRaised(self.dpy, cover)
        self.x11.XSync(self.dpy, 0)
        time.sleep(seconds)
        self.x11.XDestroyWindow(self.dpy, cover)
        self.x11.XSync(self.dpy, 0)

    def keep_contents(self, window):
        """Sets the window's bit gravity to NorthWest, as some window managers
        do (fvwm): when it changes size the server keeps its old pels at the
        top left and clears only the strips it gained."""
        attributes = SetWindowAttributes()
        attributes.bit_gravity = 1  # NorthWestGravity
        self.x11.XChangeWindowAttributes(self.dpy, window, 1 << 4, ctypes.byref(attributes))
        self.x11.XSync(self.dpy, 0)

    def ping(self, window, timeout):
        """Sends _NET_WM_PING to the window as a window manager does; True
        when the answer comes back to the root window in time."""
        self.x11.XSelectInput(self.dpy, self.root, 1 << 19)  # SubstructureNotify
        event = _XEvent()
        event.xclient.type = 33
        event.xclient.window = window
        event.xclient.message_type = self.x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        ping = self.x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        event.xclient.data[0] = ping
        event.xclient.data[1] = 4242
        event.xclient.data[2] = window
        self.x11.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.dpy)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x11.XPending(self.dpy):
                got = _XEvent()
                self.x11.XNextEvent(self.dpy, ctypes.byref(got))
                if (got.xclient.type == 33 and got.xclient.window == self.root
                        and got.xclient.data[0] == ping and got.xclient.data[1] == 4242
                        and got.xclient.data[2] == window):
                    return True
            time.sleep(0.01)
        return False

    def fill_colour_map(self):
        """Takes every free cell of the default colour map (PseudoColor)."""
        cmap = self.x11.XDefaultColormap(self.dpy, 0)
        pixels = (ctypes.c_ulong * 1)()
        taken = 0
        while self.x11.XAllocColorCells(self.dpy, cmap, 0, None, 0, pixels, 1):
            taken += 1
        self.x11.XSync(self.dpy, 0)
        return taken
