# SPDX-License-Identifier: MIT
"""Windows of the test's own, made through libX11 (ctypes), for a hack to
draw into: named, classed, placed, of a chosen visual, mapped or not; and
resized or destroyed while the hack draws. They live as long as the
connection (close())."""

import ctypes

CW_BACK_PIXEL = 1 << 1
CW_BORDER_PIXEL = 1 << 3
CW_COLORMAP = 1 << 13
TRUE_COLOR = 4
INPUT_OUTPUT = 1
INPUT_ONLY = 2


class _VisualInfo(ctypes.Structure):
    _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong),
                ("screen", ctypes.c_int), ("depth", ctypes.c_int), ("c_class", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong), ("colormap_size", ctypes.c_int),
                ("bits_per_rgb", ctypes.c_int)]


class _SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class _ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


class TestWindows:
    def __init__(self, display):
        x11 = ctypes.CDLL("libX11.so.6")
        for name, restype, argtypes in (
                ("XOpenDisplay", ctypes.c_void_p, [ctypes.c_char_p]),
                ("XDefaultRootWindow", ctypes.c_ulong, [ctypes.c_void_p]),
                ("XDefaultScreen", ctypes.c_int, [ctypes.c_void_p]),
                ("XMatchVisualInfo", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                  ctypes.POINTER(_VisualInfo)]),
                ("XCreateColormap", ctypes.c_ulong,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]),
                ("XCreateWindow", ctypes.c_ulong,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                  ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                  ctypes.c_ulong, ctypes.POINTER(_SetWindowAttributes)]),
                ("XStoreName", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]),
                ("XSetClassHint", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_ClassHint)]),
                ("XMapWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XResizeWindow", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]),
                ("XDestroyWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XSync", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
                ("XCloseDisplay", ctypes.c_int, [ctypes.c_void_p])):
            function = getattr(x11, name)
            function.restype = restype
            function.argtypes = argtypes
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)
        self.root = x11.XDefaultRootWindow(self.dpy)

    def create(self, x, y, width, height, name=b"a test window", wm_class=(b"tests", b"Tests"),
               mapped=True, depth=None):
        """A child of the root; depth 32 asks for the server's ARGB visual
        (another visual than the screen's, with a colour map of its own)."""
        attributes = _SetWindowAttributes()
        mask = CW_BACK_PIXEL | CW_BORDER_PIXEL
        attributes.background_pixel = 0x123456
        attributes.border_pixel = 0
        visual = None
        window_depth = 0  # CopyFromParent
        if depth is not None:
            info = _VisualInfo()
            if not self.x11.XMatchVisualInfo(self.dpy, self.x11.XDefaultScreen(self.dpy), depth,
                                             TRUE_COLOR, ctypes.byref(info)):
                raise RuntimeError("no TrueColor visual of depth %d" % depth)
            visual = info.visual
            window_depth = depth
            attributes.colormap = self.x11.XCreateColormap(self.dpy, self.root, visual, 0)
            mask |= CW_COLORMAP
        window = self.x11.XCreateWindow(self.dpy, self.root, x, y, width, height, 0, window_depth,
                                        INPUT_OUTPUT, visual, mask, ctypes.byref(attributes))
        self.x11.XStoreName(self.dpy, window, name)
        hint = _ClassHint(wm_class[0], wm_class[1])
        self.x11.XSetClassHint(self.dpy, window, ctypes.byref(hint))
        if mapped:
            self.x11.XMapWindow(self.dpy, window)
        self.x11.XSync(self.dpy, 0)
        return window

    def create_input_only(self, x, y, width, height):
        """A window that takes input and no drawing."""
        window = self.x11.XCreateWindow(self.dpy, self.root, x, y, width, height, 0, 0,
                                        INPUT_ONLY, None, 0, None)
        self.x11.XMapWindow(self.dpy, window)
        self.x11.XSync(self.dpy, 0)
        return window

    def resize(self, window, width, height):
        self.x11.XResizeWindow(self.dpy, window, width, height)
        self.x11.XSync(self.dpy, 0)

    def destroy(self, window):
        self.x11.XDestroyWindow(self.dpy, window)
        self.x11.XSync(self.dpy, 0)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
