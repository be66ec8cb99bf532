#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A small window manager that says what its decorations take in two steps,
as some real ones do: when it frames a window, _NET_FRAME_EXTENTS is
0, 0, 0, 0; a moment later it adds a title bar and borders, grows the frame
around the client (which keeps its place on the screen) and writes the real
extents.

    two_step_manager.py        (on the display DISPLAY names)

It announces itself (EWMH) with _NET_FRAME_EXTENTS and
_NET_REQUEST_FRAME_EXTENTS supported, frames each window it maps in a window
of its own and honours every configure request, keeping the frame around the
client. libX11 through ctypes; it runs until it is ended.
"""

import ctypes
import select
import sys
import time

LATER = 0.25  # seconds from framing to the real extents
REAL = (3, 5, 22, 4)  # left, right, top, bottom

DESTROY_NOTIFY, MAP_REQUEST, CONFIGURE_REQUEST, CLIENT_MESSAGE = 17, 20, 23, 33
SUBSTRUCTURE_REDIRECT, SUBSTRUCTURE_NOTIFY = 1 << 20, 1 << 19


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("configure", ConfigureRequest), ("map", MapRequest),
                ("message", ClientMessage), ("pad", ctypes.c_long * 24)]


def load_x11():
    x11 = ctypes.CDLL("libX11.so.6")
    u, i, p, ul = ctypes.c_uint, ctypes.c_int, ctypes.c_void_p, ctypes.c_ulong
    for name, restype, argtypes in (
            ("XOpenDisplay", p, [ctypes.c_char_p]),
            ("XDefaultRootWindow", ul, [p]),
            ("XConnectionNumber", i, [p]),
            ("XSelectInput", i, [p, ul, ctypes.c_long]),
            ("XSync", i, [p, i]),
            ("XFlush", i, [p]),
            ("XPending", i, [p]),
            ("XNextEvent", i, [p, p]),
            ("XInternAtom", ul, [p, ctypes.c_char_p, i]),
            ("XCreateSimpleWindow", ul, [p, ul, i, i, u, u, u, ul, ul]),
            ("XReparentWindow", i, [p, ul, ul, i, i]),
            ("XMapWindow", i, [p, ul]),
            ("XDestroyWindow", i, [p, ul]),
            ("XMoveResizeWindow", i, [p, ul, i, i, u, u]),
            ("XConfigureWindow", i, [p, ul, u, p]),
            ("XChangeProperty", i, [p, ul, ul, ul, i, i, p, i]),
            ("XSetErrorHandler", p, [p])):
        function = getattr(x11, name)
        function.restype = restype
        function.argtypes = argtypes
    return x11


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window that goes away while it is handled is no fault of the manager's.
ignore_errors = ERROR_HANDLER(lambda display, error: 0)


class Manager:
    def __init__(self):
        self.x = load_x11()
        self.dpy = self.x.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("two_step_manager: cannot open the display")
        self.x.XSetErrorHandler(ctypes.cast(ignore_errors, ctypes.c_void_p))
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.atom = {name: self.x.XInternAtom(self.dpy, name.encode(), 0) for name in (
            "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS",
            "_NET_REQUEST_FRAME_EXTENTS", "CARDINAL", "ATOM", "WINDOW")}
        self.clients = {}  # client: [frame, x, y, width, height, extents, when to grow]
        self.x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        check = self.x.XCreateSimpleWindow(self.dpy, self.root, -10, -10, 1, 1, 0, 0, 0)
        for window in (self.root, check):
            self.set_words(window, "_NET_SUPPORTING_WM_CHECK", "WINDOW", [check])
        self.set_words(self.root, "_NET_SUPPORTED", "ATOM",
                       [self.atom["_NET_FRAME_EXTENTS"], self.atom["_NET_REQUEST_FRAME_EXTENTS"]])
        self.x.XSync(self.dpy, 0)

    def set_words(self, window, prop, kind, words):
        data = (ctypes.c_long * len(words))(*words)
        self.x.XChangeProperty(self.dpy, window, self.atom[prop], self.atom[kind], 32, 0,
                               ctypes.cast(data, ctypes.c_void_p), len(words))

    def set_extents(self, window, extents):
        self.set_words(window, "_NET_FRAME_EXTENTS", "CARDINAL", list(extents))

    def place(self, client):
        frame, x, y, width, height, (left, right, top, bottom), _ = self.clients[client]
        self.x.XMoveResizeWindow(self.dpy, frame, x - left, y - top,
                                 width + left + right, height + top + bottom)
        self.x.XMoveResizeWindow(self.dpy, client, left, top, width, height)

    def configure(self, event):
        c = event.configure
        if c.window not in self.clients:
            changes = WindowChanges(c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail)
            self.x.XConfigureWindow(self.dpy, c.window, c.value_mask & 0xF,
                                    ctypes.byref(changes))
            return
        state = self.clients[c.window]
        for bit, index, value in ((1, 1, c.x), (2, 2, c.y), (4, 3, c.width), (8, 4, c.height)):
            if c.value_mask & bit:
                state[index] = value
        self.place(c.window)

    def frame(self, event, geometry):
        client = event.map.window
        if client not in self.clients:
            x, y, width, height = geometry(client)
            frame = self.x.XCreateSimpleWindow(self.dpy, self.root, x, y, width, height, 0, 0,
                                               0x808080)
            self.clients[client] = [frame, x, y, width, height, (0, 0, 0, 0),
                                    time.monotonic() + LATER]
            # The client's own requests come to the manager in the frame too.
            self.x.XSelectInput(self.dpy, frame, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
            self.set_extents(client, (0, 0, 0, 0))
            self.x.XReparentWindow(self.dpy, client, frame, 0, 0)
            self.place(client)
            self.x.XMapWindow(self.dpy, frame)
        self.x.XMapWindow(self.dpy, client)

    def grow_due(self):
        now = time.monotonic()
        for client, state in self.clients.items():
            if state[6] is not None and state[6] <= now:
                state[5], state[6] = REAL, None
                self.set_extents(client, REAL)
                self.place(client)

    def run(self):
        x11 = self.x

        x11.XGetGeometry.restype = ctypes.c_int
        u = ctypes.c_uint
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(u), ctypes.POINTER(u), ctypes.POINTER(u),
                                     ctypes.POINTER(u)]

        def geometry(window):
            root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
            w, h, b, d = u(), u(), u(), u()
            x11.XGetGeometry(self.dpy, window, root, x, y, w, h, b, d)
            return x.value, y.value, w.value, h.value

        fd = x11.XConnectionNumber(self.dpy)
        event = Event()
        while True:
            while x11.XPending(self.dpy):
                x11.XNextEvent(self.dpy, ctypes.byref(event))
                if event.type == MAP_REQUEST:
                    self.frame(event, geometry)
                elif event.type == DESTROY_NOTIFY and event.map.window in self.clients:
                    # Its frame goes with it: a later client may get its id.
                    x11.XDestroyWindow(self.dpy, self.clients.pop(event.map.window)[0])
                elif event.type == CONFIGURE_REQUEST:
                    self.configure(event)
                elif (event.type == CLIENT_MESSAGE and event.message.message_type
                      == self.atom["_NET_REQUEST_FRAME_EXTENTS"]):
                    # What the frame takes now.
                    window = event.message.window
                    extents = self.clients[window][5] if window in self.clients else (0, 0, 0, 0)
                    self.set_extents(window, extents)
            self.grow_due()
            x11.XFlush(self.dpy)
            select.select([fd], [], [], 0.01)


if __name__ == "__main__":
    Manager().run()
