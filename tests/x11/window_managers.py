# SPDX-License-Identifier: MIT
"""Real window managers from Debian, each in a private Xvfb, with a private
configuration and a private HOME, so that nothing of the user's is read.

    with ManagedSession("i3") as x:  ...   # an XSession with i3 running

MANAGERS says, for each manager, how it is started and what it does with a
window: whether it announces itself (EWMH, _NET_SUPPORTING_WM_CHECK),
whether it writes _NET_FRAME_EXTENTS, and whether it tiles (imposes the
window's size). A manager is ready once it has framed a window of the
session's own: one that has taken the root window's SubstructureRedirect
(xwininfo -events) may still be starting, and Openbox, for one, can leave a
window mapped then unhandled until some other event reaches it.
"""

import collections
import ctypes
import os
import subprocess
import sys

from x_session import XClient, XSession, XSessionError, _XEvent, wait_until

Manager = collections.namedtuple("Manager", "argv config ewmh frame_extents tiling")

# i3 with no bar and no status line: one workspace, the window tiled to it.
I3_CONFIG = "# i3 config file (v4)\nfont pango:monospace 8\n"
# twm and ctwm place a window where its hints say, without asking the user.
TWM_CONFIG = "RandomPlacement\nNoGrabServer\nUsePPosition \"on\"\n"
# twm's default fonts are not on a bare server; "fixed" always is.
TWM_FONTS = "".join('%sFont "fixed"\n' % kind
                    for kind in ("Title", "Resize", "Menu", "Icon", "IconManager"))

MANAGERS = {
    "i3": Manager(["i3", "-c", "{config}"], I3_CONFIG, True, False, True),
    "ctwm": Manager(["ctwm", "-f", "{config}"], TWM_CONFIG, True, False, False),
    "twm": Manager(["twm", "-f", "{config}"], TWM_CONFIG + TWM_FONTS, False, False, False),
    "icewm": Manager(["icewm"], None, True, True, False),
    "openbox": Manager(["openbox", "--sm-disable"], None, True, True, False),
    "fluxbox": Manager(["fluxbox"], None, True, True, False),
    "jwm": Manager(["jwm"], None, True, True, False),
    # One that writes its extents in two steps: 0, 0, 0, 0, then the real ones.
    "two-step": Manager([sys.executable, os.path.join(os.path.dirname(
        os.path.abspath(__file__)), "two_step_manager.py")], None, True, True, False),
}


class ManagedSession(XSession):
    """An XSession with one of MANAGERS (or none) running; icewm as XSession
    starts it. width and height give the screen's size."""

    def __init__(self, manager, width=XSession.SCREEN_WIDTH, height=XSession.SCREEN_HEIGHT,
                 **options):
        self.SCREEN_WIDTH = width
        self.SCREEN_HEIGHT = height
        if manager in (None, "icewm"):
            super().__init__(manager, **options)
            return
        if manager not in MANAGERS:
            raise XSessionError("unknown window manager " + manager)
        super().__init__(None, **options)
        try:
            self._start_manager(manager)
        except BaseException:
            self.close()
            raise
        self.window_manager = manager

    def _start_manager(self, name):
        manager = MANAGERS[name]
        config = os.path.join(self.tmp.name, name + ".conf")
        if manager.config is not None:
            with open(config, "w") as f:
                f.write(manager.config)
        home = os.path.join(self.tmp.name, "home")
        os.makedirs(home, exist_ok=True)
        env = self.env()
        env["HOME"] = home
        env.pop("XDG_CONFIG_HOME", None)
        env["XDG_CONFIG_DIRS"] = home
        self.wm = self.serve(subprocess.Popen(
            [a.format(config=config) for a in manager.argv], env=env,
            stdout=subprocess.DEVNULL, stderr=self.log(name + ".log"),
            start_new_session=True))

        def ready():
            if self.wm.poll() is not None:
                raise XSessionError("%s exited with status %d" % (name, self.wm.returncode))
            events = self.tool(["xwininfo", "-root", "-events"], check=False)
            if "SubstructureRedirect" not in events:
                return False
            # One that announces itself has done so before it frames windows.
            return not manager.ewmh or "window id" in self.tool(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        wait_until(ready, 15, name + " to start")
        self._wait_until_it_frames(name)

    def _wait_until_it_frames(self, name):
        """Maps a window of the session's own until the manager has taken it
        (WM_STATE, or a frame around it), then destroys it. Each look sends
        the manager a message it ignores, which wakes one that has read the
        map request and not yet handled it."""
        with XClient(self.display) as client:
            x11, dpy = client.x11, client.dpy
            probe = x11.XCreateSimpleWindow(dpy, client.root, 0, 0, 10, 10, 0, 0, 0)
            x11.XMapRaised(dpy, probe)
            wake = _XEvent()
            wake.xclient.type = 33  # ClientMessage
            wake.xclient.window = probe
            wake.xclient.message_type = x11.XInternAtom(dpy, b"_QUORVEL_TEST_WAKE", 0)
            wake.xclient.format = 32

            def framed():
                x11.XSendEvent(dpy, client.root, 0, (1 << 19) | (1 << 20), ctypes.byref(wake))
                x11.XSync(dpy, 0)
                state = self.tool(["xprop", "-id", str(probe), "WM_STATE"], check=False)
                return "window state" in state or self.top_level(probe) != probe
            try:
                wait_until(framed, 10, name + " to frame a window")
            finally:
                x11.XDestroyWindow(dpy, probe)
                x11.XSync(dpy, 0)

    def frame_extents(self, window):
        """(left, right, top, bottom) from _NET_FRAME_EXTENTS, or None."""
        out = self.tool(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        _, _, value = out.partition("=")
        parts = [p.strip() for p in value.split(",")]
        if len(parts) != 4 or not all(p.isdigit() for p in parts):
            return None
        return tuple(int(p) for p in parts)
