# SPDX-License-Identifier: MIT
"""Debian's xscreensaver daemon and its settings tool in a private X server,
for the hacks' tests.

The daemon runs with a private home whose ~/.xscreensaver lists one hack,
in "one" mode, without locking, fading or a splash. It launches no hack for
root, so when the test runs as root the daemon, its commands and the
settings tool run as the user nobody (a private home of that user's), and
the hack is copied where that user can run it (the build tree may be in a
folder only root can enter).

The settings tool reads the hacks' descriptions from one fixed folder;
run_settings() shows it a folder of the test's own, bind-mounted there in a
private mount namespace (root only), so that nothing on the system changes.

This process becomes a subreaper: a hack whose daemon process ends before
it comes to this process, which reaps it (reap()) and can tell that it is
gone. Everything started here is ended by close().
"""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile

from x_session import XSessionError, wait_until

PR_SET_CHILD_SUBREAPER = 36
CONFIG_FOLDER = "/usr/share/xscreensaver/config"
NOBODY = 65534


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise XSessionError("prctl(PR_SET_CHILD_SUBREAPER): %s" % os.strerror(ctypes.get_errno()))


def descendants(pid):
    """The processes below pid, from /proc: {pid: (ppid, state, argv)}."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % name, "rb") as f:
                argv = [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
        except OSError:
            continue  # ended meanwhile
        fields = stat.rsplit(")", 1)[1].split()
        table[int(name)] = (int(fields[1]), fields[0], argv)
    found = {}
    frontier = [pid]
    while frontier:
        parent = frontier.pop()
        for child, (ppid, state, argv) in table.items():
            if ppid == parent and child not in found:
                found[child] = (ppid, state, argv)
                frontier.append(child)
    return found


class ScreensaverDaemon:
    """xscreensaver on the X session x, with a line of write_settings() in
    its programs list ("Label" command args)."""

    def __init__(self, x):
        self.x = x
        self.tmp = tempfile.TemporaryDirectory(prefix="quorvel-screensaver-")
        self.home = os.path.join(self.tmp.name, "home")
        os.mkdir(self.home)
        self.as_nobody = os.getuid() == 0
        self.daemon = None
        self.seen = set()  # the hacks' processes running() has found
        self.log_path = os.path.join(self.tmp.name, "daemon.log")
        self.log = None
        become_subreaper()

    def reachable(self, program, name=None):
        """A copy of the program that the daemon's user can run (named name,
        or as the program is), in a folder on the daemon's PATH."""
        folder = os.path.join(self.tmp.name, "bin")
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, name or os.path.basename(program))
        shutil.copy(program, copy)
        os.chmod(folder, 0o755)
        os.chmod(copy, 0o755)
        return copy

    def write_settings(self, program_line):
        """~/.xscreensaver with the one line in its programs list."""
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nsplash:\t\tFalse\n"
                    "fade:\t\tFalse\nunfade:\t\tFalse\ntimeout:\t0:30:00\n"
                    "cycle:\t\t0:30:00\ndpmsEnabled:\tFalse\n"
                    "programs:\t%s \\n\n" % program_line)
        if self.as_nobody:
            os.chmod(self.tmp.name, 0o755)
            for folder, _, files in os.walk(self.home):
                os.chown(folder, NOBODY, NOBODY)
                for name in files:
                    os.chown(os.path.join(folder, name), NOBODY, NOBODY)

    def own_home(self):
        """The home, empty, made the daemon's user's: a new account's."""
        if self.as_nobody:
            os.chmod(self.tmp.name, 0o755)
            os.chown(self.home, NOBODY, NOBODY)

    def run_as_user(self, argv):
        """A command as the daemon's user, in its home and surroundings."""
        return subprocess.run(self.argv(argv), env=self.env(), cwd=self.home,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)

    def env(self):
        env = self.x.env()
        env["HOME"] = self.home
        env["PATH"] = os.path.join(self.tmp.name, "bin") + os.pathsep + env.get("PATH", "")
        for name in ("XDG_RUNTIME_DIR", "XSCREENSAVER_WINDOW", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        return env

    def argv(self, argv):
        if not self.as_nobody:
            return argv
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                "--"] + argv

    def start(self):
        self.log = open(self.log_path, "w")
        self.daemon = subprocess.Popen(self.argv(["xscreensaver", "-no-splash", "-verbose"]),
                                       env=self.env(), stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        # Ready once it answers a command.
        wait_until(lambda: self.command("-version", check=False), 15, "the daemon to answer",
                   interval=0.1)

    def command(self, what, check=True):
        if self.daemon.poll() is not None:
            raise XSessionError("the daemon exited with status %d: %s"
                                % (self.daemon.returncode, self.log_text()))
        result = subprocess.run(self.argv(["xscreensaver-command", what]), env=self.env(),
                                capture_output=True, timeout=10)
        if check and result.returncode != 0:
            raise XSessionError("xscreensaver-command %s: %s" % (
                what, result.stderr.decode(errors="replace").strip()))
        return result.returncode == 0

    def running(self, program):
        """The live processes below this one whose argv[0] is program."""
        found = [pid for pid, (_, state, argv) in descendants(os.getpid()).items()
                 if argv and argv[0] == program and state != "Z"]
        self.seen.update(found)
        return found

    def reap(self):
        """Collects the processes that ended and came to this one."""
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            if self.daemon is not None and pid == self.daemon.pid:
                # Popen learns of it through its own record.
                self.daemon.returncode = -1

    def log_text(self):
        if self.log is not None:
            self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def run_settings(self, config_folder, seconds_until, done):
        """xscreensaver-settings --debug on this home, with config_folder as
        its folder of descriptions, until done(log) is true (at most
        seconds_until); returns its log."""
        if not self.as_nobody:
            raise XSessionError("the settings tool's folder can be replaced for root only")
        os.chmod(config_folder, 0o755)
        log_path = os.path.join(self.tmp.name, "settings.log")
        inner = " ".join(self.argv(["xscreensaver-settings", "--debug"]))
        script = 'mount --bind "$1" %s && exec %s' % (CONFIG_FOLDER, inner)
        with open(log_path, "w") as log:
            proc = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                 config_folder], env=self.env(), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)
        try:
            def finished():
                if proc.poll() is not None:
                    return True
                with open(log_path, errors="replace") as f:
                    return done(f.read())
            wait_until(finished, seconds_until, "the settings tool", interval=0.05)
        finally:
            stop(proc)
        with open(log_path, errors="replace") as f:
            return f.read()

    def close(self):
        if self.daemon is not None:
            # What the daemon started (its graphics process, a hack) ends
            # with it; a process that came to this one ends as well.
            started = set(descendants(self.daemon.pid))
            stop(self.daemon)
            self.daemon = None
            started.update(pid for pid in self.seen if pid in descendants(os.getpid()))
            for pid in started:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.reap()
        if self.log is not None:
            self.log.close()
            self.log = None
        shutil.rmtree(self.tmp.name, ignore_errors=True)
        self.tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=5)
