#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the set-up scripts ask the package manager for.

    install_groups_test.py SOURCE_DIR [unittest options]

Each script runs on a pretend machine: apt-get, dpkg-query, id and sudo are
small recorders first on PATH, and every other command is the real one
(sudo only where a case gives it). cmake and dpkg-buildpackage record their
call and fail, so that a script stops where its build would begin: the
install step is all that runs.
"""

import os
import shutil
import subprocess
import tempfile
import unittest
import runner

ROOT = None
REACHED_BUILD = 97  # the status of the recording cmake and dpkg-buildpackage

# What building and running the programs cannot do without.
BUILD = {"cmake", "ninja-build", "g++", "pkg-config", "python3", "librsvg2-bin", "libxcb1-dev",
         "libxcb-shm0-dev", "libwayland-dev", "wayland-protocols", "libdecor-0-dev",
         "libgif-dev", "libpng-dev"}
# What only the tests, the fuzz targets, the benchmarks, the web pages or the
# Debian packages need.
TEST_ONLY = {"libgtest-dev", "libgmock-dev", "clang-format", "shellcheck", "flake8", "xvfb",
             "icewm", "xdotool", "wmctrl", "x11-utils", "weston", "sway", "grim", "chromium",
             "firefox-esr", "python3-websocket", "valgrind", "lintian", "appstream",
             "desktop-file-utils"}
FUZZ_ONLY = {"clang", "libclang-rt-14-dev"}
BENCH_ONLY = {"libbenchmark-dev", "xscreensaver-data-extra"}
WEB_ONLY = {"emscripten"}
PACKAGE_ONLY = {"debhelper", "dpkg-dev", "build-essential"}
# Nothing in the tree calls it.
NEVER = {"imagemagick"}

SHIMS = {
    "apt-get": 'echo "${THROUGH_SUDO:+sudo }apt-get $*" >>"$LOG";'
               ' exit "$(cat "$MACHINE/apt-status")"\n',
    # A sudo that lets the user in, or one that refuses (sudo-refuses).
    "sudo": '[ "$1" = -n ] && shift\n'
            'if [ -e "$MACHINE/sudo-refuses" ]; then\n'
            '    echo "Sorry, user $(id -un) may not run sudo on this host." >&2; exit 1\n'
            'fi\n'
            'THROUGH_SUDO=1 exec "$@"\n',
    "id": '[ "$1" = -u ] && { cat "$MACHINE/uid"; exit 0; }; exec /usr/bin/id "$@"\n',
    # dpkg-query -W -f=FORMAT PACKAGE, as install-deps asks it.
    "dpkg-query": 'for p; do :; done\n'
                  'grep -qx -- "$p" "$MACHINE/installed" && { printf "install ok installed";'
                  ' exit 0; }\necho "dpkg-query: no packages found matching $p" >&2; exit 1\n',
    "cmake": f'echo "cmake $*" >>"$LOG"; exit {REACHED_BUILD}\n',
    "dpkg-buildpackage": f'echo "dpkg-buildpackage $*" >>"$LOG"; exit {REACHED_BUILD}\n',
}


class Machine:
    """A PATH of recorders before the real commands, and what they record."""

    def __init__(self, uid=0, sudo=False, installed=(), apt_status=0, sudo_refuses=False):
        self.dir = tempfile.mkdtemp(prefix="quorvel-setup-")
        self.log = os.path.join(self.dir, "log")
        shims, real = os.path.join(self.dir, "shims"), os.path.join(self.dir, "real")
        os.mkdir(shims)
        os.mkdir(real)
        for name, body in SHIMS.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(shims, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        # The real commands, but never the machine's own sudo.
        for folder in ("/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin"):
            for name in os.listdir(folder) if os.path.isdir(folder) else ():
                link = os.path.join(real, name)
                if name != "sudo" and not os.path.lexists(link):
                    os.symlink(os.path.join(folder, name), link)
        self.write("uid", f"{uid}\n")
        self.write("apt-status", f"{apt_status}\n")
        self.write("installed", "".join(f"{p}\n" for p in installed))
        self.write("log", "")
        if sudo_refuses:
            self.write("sudo-refuses", "")
        self.path = f"{shims}:{real}"

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def run(self, *command):
        env = {"PATH": self.path, "HOME": self.dir, "LOG": self.log, "MACHINE": self.dir,
               "LC_ALL": "C.UTF-8", "TMPDIR": self.dir}
        return subprocess.run([os.path.join(ROOT, command[0]), *command[1:]], cwd=self.dir,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60)

    def calls(self):
        with open(self.log) as f:
            return [line.split() for line in f]

    def asked(self):
        """The packages of every apt-get install, in order, and whether through sudo."""
        packages, through_sudo = [], []
        for words in self.calls():
            sudo = words[0] == "sudo"
            words = words[1:] if sudo else words
            if words[:2] == ["apt-get", "install"]:
                packages += [w for w in words[2:] if not w.startswith("-")]
                through_sudo.append(sudo)
        return packages, through_sudo

    def reached_build(self):
        return any(w[0] in ("cmake", "dpkg-buildpackage") for w in self.calls())

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class InstallGroups(unittest.TestCase):
    def machine(self, **kwargs):
        m = Machine(**kwargs)
        self.addCleanup(m.close)
        return m

    def test_each_script_asks_for_what_its_job_needs(self):
        # script and arguments, packages it must ask for, packages it must not.
        cases = [
            (("scripts/run",), BUILD,
             TEST_ONLY | FUZZ_ONLY | BENCH_ONLY | WEB_ONLY | PACKAGE_ONLY),
            (("scripts/run", "dots"), BUILD,
             TEST_ONLY | FUZZ_ONLY | BENCH_ONLY | WEB_ONLY | PACKAGE_ONLY),
            (("scripts/web", "--build-only"), {"emscripten", "cmake", "ninja-build", "python3"},
             TEST_ONLY | FUZZ_ONLY | BENCH_ONLY | PACKAGE_ONLY | {"libxcb1-dev", "g++"}),
            (("scripts/package",), BUILD | PACKAGE_ONLY,
             TEST_ONLY | FUZZ_ONLY | BENCH_ONLY | WEB_ONLY),
            (("scripts/test",), BUILD | TEST_ONLY | WEB_ONLY | PACKAGE_ONLY,
             FUZZ_ONLY | BENCH_ONLY),
            (("scripts/fuzz", "1"), BUILD | FUZZ_ONLY | {"libgtest-dev"},
             WEB_ONLY | PACKAGE_ONLY | BENCH_ONLY | {"chromium", "xvfb", "weston"}),
        ]
        for command, wanted, unwanted in cases:
            with self.subTest(command=" ".join(command)):
                m = self.machine()
                result = m.run(*command)
                self.assertTrue(m.reached_build(), result.stderr)
                asked, through_sudo = m.asked()
                self.assertEqual(through_sudo, [False], "one apt-get install, as root")
                self.assertEqual(len(asked), len(set(asked)), f"asked twice: {asked}")
                self.assertLessEqual(wanted, set(asked))
                self.assertEqual(set(asked) & (unwanted | NEVER), set())
                updated = [w[:2] for w in m.calls()].index(["apt-get", "update"])
                self.assertLess(updated, [w[:2] for w in m.calls()].index(["apt-get", "install"]))

    def test_only_the_missing_packages_are_asked_for(self):
        m = self.machine()
        m.run("scripts/run")
        everything = m.asked()[0]
        for installed, left in ((everything, []),
                                ([p for p in everything if p != "libpng-dev"], ["libpng-dev"])):
            with self.subTest(left=left):
                m = self.machine(installed=installed)
                result = m.run("scripts/run")
                self.assertEqual(result.returncode, REACHED_BUILD, result.stderr)
                self.assertEqual(m.asked()[0], left)
                if not left:
                    self.assertEqual([w for w in m.calls() if "apt-get" in w], [])

    def test_not_root_goes_through_sudo(self):
        m = self.machine(uid=1000, sudo=True)
        result = m.run("scripts/run")
        self.assertEqual(result.returncode, REACHED_BUILD, result.stderr)
        apt = [w for w in m.calls() if "apt-get" in w]
        self.assertTrue(apt)
        self.assertTrue(all(w[0] == "sudo" for w in apt), apt)

    def test_not_root_without_sudo_names_the_packages_and_the_command(self):
        m = self.machine()
        m.run("scripts/run")
        build_group = m.asked()[0]
        missing = [p for p in build_group if p not in ("cmake", "g++")]
        # No sudo, and a sudo that does not let this user in (no terminal
        # to ask a password on): the same one line.
        told = set()
        for name, sudo_kind in (("no sudo", {}),
                                ("sudo refuses", {"sudo": True, "sudo_refuses": True})):
            with self.subTest(name):
                m = self.machine(uid=1000, installed=["cmake", "g++"], **sudo_kind)
                result = m.run("scripts/run")
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                named, command = lines[0].split(";")
                self.assertEqual(named.split(": ")[-1].split(), missing)
                self.assertRegex(command, r"apt-get install .*libxcb1-dev")
                self.assertEqual(m.calls(), [], "nothing may run after the message")
                told.add(lines[0])
        self.assertEqual(len(told), 1, told)
        # With everything there, nobody needs to be root.
        m = self.machine(uid=1000, installed=build_group)
        result = m.run("scripts/run")
        self.assertEqual(result.returncode, REACHED_BUILD, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_a_failed_install_stops_the_script(self):
        m = self.machine(apt_status=100)
        result = m.run("scripts/run")
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr.splitlines()[-1],
                         r"^install-deps: apt-get could not install")
        self.assertFalse(m.reached_build())

    def test_an_unknown_group_is_a_usage_error(self):
        m = self.machine()
        result = m.run("scripts/install-deps", "buidl")
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr, r"^usage: scripts/install-deps ")
        self.assertEqual(m.calls(), [])


class ScriptArguments(unittest.TestCase):
    """Every script in scripts/ tells its usage with --help and refuses an
    argument it does not take, before it installs or builds anything."""

    def scripts(self):
        folder = os.path.join(ROOT, "scripts")
        names = sorted(n for n in os.listdir(folder)
                       if os.path.isfile(os.path.join(folder, n))
                       and os.access(os.path.join(folder, n), os.X_OK))
        self.assertIn("test", names)
        return names

    def test_help_prints_the_usage_and_does_nothing_else(self):
        for name in self.scripts():
            for option in ("--help", "-h"):
                with self.subTest(script=name, option=option):
                    m = Machine()
                    self.addCleanup(m.close)
                    result = m.run("scripts/" + name, option)
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    lines = result.stdout.splitlines()
                    self.assertTrue(lines and lines[0].startswith("usage: scripts/%s" % name),
                                    result.stdout)
                    self.assertNotIn("SPDX-License-Identifier: MIT\n", result.stdout)
                    self.assertGreater(len(lines), 2, "the usage line alone")
                    self.assertEqual(m.calls(), [])

    def test_an_argument_it_does_not_take_is_refused_with_status_2(self):
        # (script, arguments) beside an unknown option for every script.
        cases = [(name, ["--no-such-option"]) for name in self.scripts()] + [
            ("run", ["lables"]), ("run", ["dots", "labels"]), ("test", ["all"]),
            ("fuzz", ["ten"]), ("fuzz", ["0"]), ("fuzz", ["10", "20"]), ("lint", ["scripts"]),
            ("check-spdx", ["README.md"]), ("check-format", ["--fix", "engine"]),
            ("package", ["dist"]), ("package", ["--out"]), ("package", ["--out="]),
            ("install-deps", ["--list", "tset"]), ("install-deps", ["--size", "--list"]),
            ("web", ["--port", "http"]),
            ("check-layers", ["--root"]),
        ]
        for name, arguments in cases:
            with self.subTest(script=name, arguments=arguments):
                m = Machine()
                self.addCleanup(m.close)
                result = m.run("scripts/" + name, *arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(m.calls(), [], "it went on")


if __name__ == "__main__":
    runner.main(__doc__, ROOT=runner.path)
