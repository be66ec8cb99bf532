# SPDX-License-Identifier: MIT
"""Windows of the test's own, made through libX11 (ctypes), for a hack to
draw into: named, classed, placed, of a chosen visual, mapped or not; and
resized or destroyed while the hack draws. They live as long as the
connection (close())."""

import ctypes

from x_session import SetWindowAttributes, XClient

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


class _ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


class TestWindows(XClient):
    def __init__(self, display):
        super().__init__(display)
        for name, restype, argtypes in (
                ("XDefaultScreen", ctypes.c_int, [ctypes.c_void_p]),
                ("XMatchVisualInfo", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                  ctypes.POINTER(_VisualInfo)]),
                ("XCreateColormap", ctypes.c_ulong,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]),
                ("XCreateWindow", ctypes.c_ulong,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                  ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                  ctypes.c_ulong, ctypes.POINTER(SetWindowAttributes)]),
                ("XStoreName", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]),
                ("XSetClassHint", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_ClassHint)]),
                ("XMapWindow", ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
                ("XResizeWindow", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint])):
            function = getattr(self.x11, name)
            function.restype = restype
            function.argtypes = argtypes

    def create(self, x, y, width, height, name=b"a test window", wm_class=(b"tests", b"Tests"),
               mapped=True, depth=None):
        """A child of the root; depth 32 asks for the server's ARGB visual
        (another visual than the screen's, with a colour map of its own)."""
        attributes = SetWindowAttributes()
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
