# SPDX-License-Identifier: MIT
"""Windows programs under wine in a private Xvfb with Openbox (without a
window manager wine waits two seconds for each window it destroys).

The wine prefix is the one made for the whole ctest run (QUORVEL_WINEPREFIX,
made by the windows_prefix fixture: a new one takes 12 to 14 s); wine's
own messages are off (WINEDEBUG=-all) and its crash dialog too (the
prefix's ShowCrashDialog=0), so a crash ends the test instead of hanging it.
Each session ends every wine process of the prefix when it closes
(wineserver -k): the next session's wine then starts its desktop process on
its own X server, and reads the work area there. The Windows tests take the
prefix one at a time (RESOURCE_LOCK).

QUORVEL_WINDOWS_BUILD is the windows preset's build folder, QUORVEL_DIST
the folder scripts/package windows put the installer in.
"""

import os
import subprocess
import time

from pictures import Picture
from processes import SupportError, wait_until  # noqa: F401
from window_managers import ManagedSession

WINE_TIMEOUT = 60.0


def built(*parts):
    """A file of the windows preset's build."""
    return os.path.join(os.environ["QUORVEL_WINDOWS_BUILD"], *parts)


def windows_path(path):
    """A Linux path as wine's programs name it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_ppm(path):
    """A binary PPM (P6, 8 bits) as a Picture."""
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(b"\n", 3)
    if len(fields) < 4 or fields[0] != b"P6" or fields[2] != b"255":
        raise SupportError("not a P6 picture: " + path)
    width, height = (int(v) for v in fields[1].split())
    return Picture.from_rgb(width, height, fields[3])


DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


class WineSession(ManagedSession):
    """Xvfb (1024 x 768 unless asked) with Openbox, and wine's programs in it.
    With panel the work area ends that many pels above the screen's bottom,
    as above a panel (_NET_WORKAREA, set before wine starts). With dpi,
    Windows' DPI for the session (the prefix's LogPixels, put back when the
    session closes)."""

    def __init__(self, panel=0, width=1024, height=768, dpi=None):
        self.prefix = os.environ.get("QUORVEL_WINEPREFIX")
        if not self.prefix or not os.path.isfile(os.path.join(self.prefix, "system.reg")):
            raise SupportError("no wine prefix: run the test through ctest (windows_prefix)")
        self.dpi = dpi
        super().__init__("openbox", width, height)
        try:
            if dpi is not None:
                self.wine(["reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                           "/d", str(dpi), "/f"])
                # Read when the server and desktop start.
                subprocess.run(["wineserver", "-k"], env=self.env(), timeout=30, check=False)
            if panel:
                area = "0, 0, %d, %d" % (self.SCREEN_WIDTH, self.SCREEN_HEIGHT - panel)
                self.tool(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set",
                           "_NET_WORKAREA", area])
            self.work_area_bottom = self.SCREEN_HEIGHT - panel
            # The server and the desktop process start with the first program.
            self.wine(["cmd", "/c", "exit"])
        except BaseException:
            self.close()
            raise

    def env(self):
        env = super().env()
        env.update(WINEPREFIX=self.prefix, WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        return env

    def start(self, argv, env=None, **options):
        """A Windows program (argv[0] a Linux path to it, or a Windows name)."""
        return self.launch(["wine"] + list(argv), env or self.env(), **options)

    def wine(self, argv, timeout=WINE_TIMEOUT):
        """Runs a Windows program to its end: the CompletedProcess."""
        return subprocess.run(["wine"] + list(argv), env=self.env(), capture_output=True,
                              timeout=timeout)

    def wait_server(self, timeout=WINE_TIMEOUT):
        """Waits until every wine process of the prefix has ended (an
        installer's or uninstaller's that goes on in another process)."""
        subprocess.run(["wineserver", "-w"], env=self.env(), timeout=timeout, check=False)

    def find_window(self, proc=None, title="Quorvel", timeout=15):
        """The mapped X window with exactly this title (wine's window of a
        program; the session has one program showing at a time)."""
        def search():
            if proc is not None and proc.poll() is not None:
                raise SupportError("program exited with status %d: %s" % (
                    proc.returncode, proc.stderr.read().decode(errors="replace")))
            out = self.tool(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                            check=False)
            ids = [int(line) for line in out.split()]
            return ids[0] if ids else None
        return wait_until(search, timeout, "the window titled %r" % title)

    def windows(self, title):
        out = self.tool(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                        check=False)
        return [int(line) for line in out.split()]

    def close(self):
        if getattr(self, "display", None):
            if getattr(self, "dpi", None) is not None:
                subprocess.run(["wineserver", "-k"], env=self.env(), timeout=30, check=False)
                self.wine(["reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f"])
            subprocess.run(["wineserver", "-k"], env=self.env(), timeout=30, check=False)
            # Until the server has gone: a program of the next session that
            # met this one would go with it.
            subprocess.run(["wineserver", "-w"], env=self.env(), timeout=30, check=False)
            # Its processes go with the server; give them a moment to leave X.
            time.sleep(0.2)
        super().close()


class Dumps:
    """The framebuffer dumps of tests/win32/programs/dumping_display.h, in a
    folder of the session's."""

    def __init__(self, session):
        self.folder = os.path.join(session.tmp.name, "dumps")
        os.makedirs(self.folder)
        self.env = dict(session.env(), QUORVEL_DUMP_DIR=windows_path(self.folder))

    def take(self, timeout=5):
        """Asks for a dump after the next present and waits for it: the
        framebuffer as a Picture. The program is held until release()."""
        frame = os.path.join(self.folder, "frame")
        with open(os.path.join(self.folder, "request"), "w"):
            pass
        wait_until(lambda: os.path.exists(frame), timeout, "a dump of the framebuffer")
        return read_ppm(frame)

    def release(self):
        os.remove(os.path.join(self.folder, "frame"))
