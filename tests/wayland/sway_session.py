# SPDX-License-Identifier: MIT
"""A private sway (wlroots' headless backend, pixman renderer): a compositor
that offers server-side decorations (xdg-decoration) and draws the title bar
itself.

Windows float (the configuration says so), so a window keeps the size its
client asks for. sway refuses to run as root: as root it runs as nobody,
with its XDG_RUNTIME_DIR (a 0700 temporary directory) owned by nobody;
root's clients reach its socket all the same. Pels through grim
(wlr-screencopy), windows through swaymsg. close() stops what it started.
"""

import glob
import json
import os
import shutil
import subprocess

from weston_session import HEIGHT, WIDTH, Session, SessionError, parse_png, wait_until

TOOL_TIMEOUT = 10.0
BACKGROUND = 0x406080


class SwaySession(Session):
    def __init__(self):
        super().__init__("quorvel-sway-")
        os.chmod(self.tmp.name, 0o755)
        self.runtime = os.path.join(self.tmp.name, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.sway = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        config = os.path.join(self.tmp.name, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d background #%06x solid_color\n"
                    "default_border normal\n"
                    "for_window [app_id=\".*\"] floating enable\n"
                    % (WIDTH, HEIGHT, BACKGROUND))
        os.chmod(config, 0o644)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK")}
        env.update(XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", HOME=self.tmp.name)
        argv = ["sway", "-c", config]
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
            argv = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + argv
        self.sway = self.serve(subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                                stderr=self.log("sway.log"),
                                                start_new_session=True))

        def ready():
            if self.sway.poll() is not None:
                raise SessionError("sway exited with status %d" % self.sway.returncode)
            sockets = [n for n in os.listdir(self.runtime)
                       if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            return (sockets[0], ipc[0]) if sockets and ipc else None
        self.socket, self.ipc = wait_until(ready, 15, "sway to start", interval=0.05)

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_SOCKET")}
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket, SWAYSOCK=self.ipc)
        return env

    def start(self, argv, env=None, **options):
        return self.launch(argv, env or self.env(), **options)

    def screenshot(self):
        path = os.path.join(self.tmp.name, "shot.png")
        result = subprocess.run(["grim", "-t", "png", "-l", "0", path], env=self.env(),
                                capture_output=True, timeout=TOOL_TIMEOUT)
        if result.returncode != 0:
            raise SessionError("grim failed: " + result.stderr.decode(errors="replace"))
        with open(path, "rb") as f:
            return parse_png(f.read())

    def windows(self):
        """(app id, title, window rect on the output, client rect in the window)."""
        result = subprocess.run(["swaymsg", "-t", "get_tree"], env=self.env(),
                                capture_output=True, timeout=TOOL_TIMEOUT)
        if result.returncode != 0:
            raise SessionError("swaymsg failed: " + result.stderr.decode(errors="replace"))
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("app_id"):
                    found.append((child["app_id"], child["name"], child["rect"],
                                  child["window_rect"]))
                walk(child)
        walk(json.loads(result.stdout))
        return found
