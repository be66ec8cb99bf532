# SPDX-License-Identifier: MIT
"""Runs tables of hostile cases against a built tool: start_cases() in the
script's setUpModule, then run_cases(self, TABLE) in a test of each class,
each case a subtest, stop_cases() in its tearDownModule.

Each case is a few lines of shell, run by /bin/sh in a fresh folder of its
own: `setup` makes the fixture, `cmd` runs the tool (as "$TOOL"), and
`check` must then succeed. The tool's exit status and standard error are
compared with what the case expects: `err` is a regular expression that the
one line of standard error must match, or None for no output at all.

A case with `tmpfs` runs in a mount namespace of its own, with its folder a
64 KiB tmpfs: a full disk. A case that `needs` device nodes makes its own
(mknod c 1 7 is a full device, c 1 3 a null one, c 1 5 a zero one); the real
ones under /dev are never given to the tool as a file to write. Cases whose
needs this machine cannot meet are skipped with a message.

Helpers for `check`: same FILE TEXT, is_gif FILE, is_png FILE,
no_temps [FOLDER] (no temporary file left), empty_folder. For `cmd`:
wait_until COMMAND... (runs it until it succeeds), named_temp NAME (a
temporary beside NAME exists), unnamed_file PID (the process has a file open
that has no name yet), made_modes STRACE_LOG (the modes that files were
made with). The append-only and immutable flags that a case
sets are cleared before its folder is removed.

Cases may also need "strace" (to watch or fail the tool's calls),
"chattr" (file flags on the scratch folder's file system), "setpriv"
(to run the tool as another user), "memory-limit" (ulimit -v, which a
sanitized build cannot run under) and "fuse": the case runs in a mount
namespace of its own, where `fault_fs FAULT...` (in setup) mounts the file
system of the tests' own ("$FAULT_FS", see fault_fs.cpp) that shows the
folder back/ at mnt/ and fails what the faults say, and `unmount_fs` (in
check) unmounts it, so that the check sees back/ as it was left. Whatever
a case started and left running is killed when it ends.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
from dataclasses import dataclass
from typing import Optional

PRELUDE = r"""
same() { [ "$(cat "$1")" = "$2" ]; }
is_gif() { [ "$(head -c 6 "$1")" = GIF89a ]; }
is_png() { head -c 4 "$1" | grep -q PNG; }
no_temps() { ! ls -A "${1:-.}" | grep -q '^\..*\.[a-z0-9]\{6\}$'; }
empty_folder() { [ -z "$(ls -A)" ]; }
wait_until() { until "$@"; do sleep 0.05; done; }
named_temp() { ls -A | grep -qF ".$1."; }
unnamed_file() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q '/#[0-9]* (deleted)$'; }
made_modes() { sed -n 's/.*O_\(CREAT\|TMPFILE\).*, 0\([0-7]*\)) = [0-9].*/\2/p' "$1"; }
fault_fs() {
    mkdir -p back mnt || return 1
    "$FAULT_FS" back mnt "$@" </dev/null >/dev/null 2>&1 &
    fs=$!
    until mountpoint -q mnt; do kill -0 $fs 2>/dev/null || return 1; sleep 0.05; done
}
unmount_fs() { umount mnt && while mountpoint -q mnt; do sleep 0.05; done; }
"""


@dataclass
class Case:
    name: str
    cmd: str
    status: int
    err: Optional[str]  # regular expression for the one line; None: silent
    setup: str = ""
    check: str = "true"
    tmpfs: bool = False
    needs: tuple = ()  # of "mknod", "valgrind", "strace", "chattr", "setpriv",
    #                    "memory-limit", "fuse"
    repeat: int = 1
    timeout: float = 30.0


def _can_mknod(scratch):
    node = os.path.join(scratch, "probe")
    ok = subprocess.run(["mknod", node, "c", "1", "3"], capture_output=True).returncode == 0
    if os.path.lexists(node):
        os.unlink(node)
    return ok


def _can_mount_tmpfs(scratch):
    script = 'mount -t tmpfs -o size=64k quorvel-probe "$1"'
    try:
        run = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", scratch],
                             capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return run.returncode == 0


def _can_mount_fuse(scratch, fault_fs):
    """Whether the file system of the tests' own can be mounted here."""
    if not fault_fs or not os.path.exists("/dev/fuse") or not shutil.which("unshare"):
        return False
    probe = os.path.join(scratch, "fuse-probe")
    os.makedirs(probe)
    script = PRELUDE + 'cd "$1" && fault_fs && unmount_fs'
    try:
        run = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script,
                              "sh", probe], env=dict(os.environ, FAULT_FS=fault_fs),
                             capture_output=True, timeout=20)
        ok = run.returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        ok = False
    shutil.rmtree(probe, ignore_errors=True)
    return ok


def _can_chattr(scratch):
    probe = os.path.join(scratch, "flags")
    open(probe, "w").close()
    ok = subprocess.run(["chattr", "+a", probe], capture_output=True).returncode == 0
    subprocess.run(["chattr", "-a", probe], capture_output=True)
    os.unlink(probe)
    return ok


def _remove(folder):
    if os.path.exists(folder) and shutil.which("chattr"):
        subprocess.run(["chattr", "-R", "-f", "-ia", folder], capture_output=True)
    shutil.rmtree(folder, ignore_errors=True)


def _run_once(case, env, work):
    folder = os.path.join(work, "case")
    results = os.path.join(work, "results")
    _remove(work)
    os.makedirs(folder)
    os.makedirs(results)
    script = os.path.join(results, "case.sh")
    with open(script, "w") as f:
        f.write(PRELUDE)
        f.write('cd "$CASE" || exit 97\n')
        f.write("( %s\n) 2>\"$RESULTS/setup.err\" || exit 98\n" % (case.setup or "true"))
        f.write("( %s\n) 2>\"$RESULTS/err\"\necho $? >\"$RESULTS/status\"\n" % case.cmd)
        f.write("( %s\n) >\"$RESULTS/check.out\" 2>&1\necho $? >\"$RESULTS/check\"\n" % case.check)
    env = dict(env, CASE=folder, RESULTS=results)
    if case.tmpfs:
        argv = ["unshare", "-m", "sh", "-c",
                'mount -t tmpfs -o size=64k quorvel-hostile "$CASE" && exec sh "$1"', "sh", script]
    elif "fuse" in case.needs:
        # Its mounts go with the namespace, whatever becomes of the case.
        argv = ["unshare", "-m", "--propagation", "private", "sh", script]
    else:
        argv = ["sh", script]
    proc = subprocess.Popen(argv, env=env, start_new_session=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, shell_err = proc.communicate(timeout=case.timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return "did not end within %.0f s" % case.timeout
    finally:
        # What the case started and left running (a file system's process).
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def read(name):
        path = os.path.join(results, name)
        if not os.path.exists(path):
            return None
        with open(path, errors="replace") as f:
            return f.read()

    if proc.returncode == 98:
        return "setup failed: " + (read("setup.err") or "")
    if read("status") is None:
        return "the case's shell failed: %s" % shell_err.decode(errors="replace")
    problems = []
    status = int(read("status"))
    if status != case.status:
        problems.append("status %d, not %d" % (status, case.status))
    err = read("err")
    if case.err is None:
        if err:
            problems.append("standard error not empty: %r" % err)
    elif err.count("\n") != 1 or not err.endswith("\n"):
        problems.append("not one line on standard error: %r" % err)
    elif not re.search(case.err, err):
        problems.append("standard error %r does not match %r" % (err, case.err))
    if read("check").strip() != "0":
        problems.append("check failed: %s %s" % (case.check, read("check.out") or ""))
    return "; ".join(problems)


_state = {}

NEEDS_WHY = (("mknod", "device nodes cannot be made here"),
             ("strace", "strace is not installed"),
             ("chattr", "file flags cannot be set in the scratch folder"),
             ("setpriv", "no setpriv, or not root to run as another user"),
             ("tmpfs", "unshare -m and mount are not permitted here"),
             ("memory-limit", "a sanitized build cannot run under ulimit -v"),
             ("fuse", "/dev/fuse is missing, the test file system was not built "
                      "(no libfuse3-dev) or it cannot be mounted here"),
             ("valgrind", "valgrind is not installed or cannot run this build"))


def start_cases(tool, values, sanitized):
    """Finds what this machine offers the cases (in a scratch folder of their
    own) and the environment they run in: TOOL, VALGRIND and the values
    (NAME: path, "-" for none)."""
    env = dict(os.environ, TOOL=tool)
    env.pop("MALLOC_PERTURB_", None)
    for name, value in values.items():
        if value != "-":
            env[name] = value
    env["VALGRIND"] = ("valgrind -q --error-exitcode=99 --leak-check=full "
                       "--errors-for-leak-kinds=definite")
    scratch = tempfile.mkdtemp(prefix="quorvel-hostile-")
    available = {"mknod": _can_mknod(scratch), "tmpfs": _can_mount_tmpfs(scratch),
                 "valgrind": not sanitized and shutil.which("valgrind") is not None,
                 "strace": shutil.which("strace") is not None,
                 "chattr": shutil.which("chattr") is not None and _can_chattr(scratch),
                 "setpriv": shutil.which("setpriv") is not None and os.geteuid() == 0,
                 "memory-limit": not sanitized,
                 "fuse": _can_mount_fuse(scratch, env.get("FAULT_FS"))}
    _state.update(env=env, scratch=scratch, available=available)


def stop_cases():
    _remove(_state["scratch"])


def run_cases(test, cases):
    """Runs each case as a subtest of the test: a failure names the case and
    what went wrong, a case whose needs this machine cannot meet is skipped
    saying why."""
    available = _state["available"]
    for case in cases:
        with test.subTest(case.name):
            missing = [n for n in case.needs + (("tmpfs",) if case.tmpfs else ())
                       if not available[n]]
            if missing:
                why = dict(NEEDS_WHY)
                test.skipTest("; ".join(why[n] for n in missing))
            problem = ""
            for attempt in range(case.repeat):
                problem = _run_once(case, _state["env"], os.path.join(_state["scratch"], "work"))
                if problem:
                    if case.repeat > 1:
                        problem = "run %d of %d: %s" % (attempt + 1, case.repeat, problem)
                    break
            if problem:
                test.fail(problem)
