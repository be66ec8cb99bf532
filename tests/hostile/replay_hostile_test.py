#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""quorvel-replay against full disks, closed streams, endless scripts,
overlapping files and odd names: the documented status and one line on
standard error, and no file of the user's lost or changed.

    replay_hostile_test.py TOOL FAILING_TOOL README HACK FAULT_FS sanitized|plain
                           [unittest...]

TOOL is quorvel-replay, FAILING_TOOL the same with an operator new that
fails when told (failing_replay_main.cpp), README the project's README,
HACK a screensaver hack, FAULT_FS the file system of the tests' own ("-"
when it was not built); a sanitized build runs neither under valgrind nor
under ulimit -v.
"""

import signal
import unittest

import runner
from hostile_cases import Case, run_cases, start_cases, stop_cases

# Set from the command line (runner.main).
TOOL = FAILING_TOOL = README = HACK = FAULT_FS = SANITIZED = None

R = '"$TOOL" --variant dots'
L = '"$TOOL" --variant labels'
NO_SPACE = "No space left on device"

# Runs what follows in a mount namespace where its /proc/self/fd is an empty
# folder (the shell's, which the tool becomes): a file with no name could not
# be given one, so the tool makes named temporary files instead.
NO_PROC = "unshare -m sh -c 'mount -t tmpfs nofd /proc/$$/fd && exec \"$@\"' sh"

# Watches or fails the tool's system calls; a sanitized build's leak check
# cannot run under ptrace, so it is left out there.
STRACE = 'ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq'

# A job in the background starts with SIGINT and SIGQUIT ignored, which the
# tool leaves as they are: here they end it as they would in the foreground.
DEFAULT_SIGNALS = "env --default-signal=INT,QUIT"

# A run of minutes: what ends sooner ended before the run or was ended.
LONG_SCRIPT = "yes 'tick 1000000' | head -n 100 >s.txt"
OLD_OUTPUTS = "echo old >t.txt; echo old >a.gif; echo old >p.png; " + LONG_SCRIPT
ALL_OLD = "same t.txt old && same a.gif old && same p.png old && no_temps"

# What the kernel would refuse only at the rename is refused before a run
# that would take minutes (too long for a GIF), every old file kept.
REFUSED_BEFORE_THE_RUN = [
    Case(f"{what} is refused before the run", needs=needs, timeout=10,
         setup=OLD_OUTPUTS + "; " + setup,
         cmd=f"{run}{R} --script s.txt --trace t.txt --png {png}",
         status=2, err=f"^quorvel-replay: --png {png}: {says}$", check=ALL_OLD)
    for what, needs, setup, run, png, says in (
        ("an append-only PNG", ("chattr",), "chattr +a p.png", "", "p.png",
         "cannot be replaced: it is append-only"),
        ("an immutable PNG", ("chattr",), "chattr +i p.png", "", "p.png",
         "cannot be replaced: it is immutable"),
        ("a new PNG in an append-only folder", ("chattr",), "mkdir d; chattr +a d", "", "d/p.png",
         "cannot be made: its folder is append-only"),
        ("a PNG that is a bind mount", ("tmpfs",), "echo other >o.png",
         "unshare -m sh -c 'mount --bind o.png p.png && exec \"$@\"' sh ", "p.png",
         "cannot be replaced: it is a mount point"),
        # The scratch folders are opened to the other user, the outputs are
        # that user's but the PNG, which is someone else's.
        ("someone else's PNG in a folder with the sticky bit", ("setpriv",),
         'chmod o+x "$CASE/.." "$CASE/../.."; chmod 1777 .; chown 65534 t.txt a.gif; '
         "chown 4242 p.png; chmod 666 p.png",
         "setpriv --reuid=65534 --regid=65534 --clear-groups ", "p.png",
         "cannot be replaced: it is someone else's in a folder with the sticky bit"),
    )
]


def put_in_place(named, exchange):
    """What runs the tool: with named temporary files or not, on a file
    system that can exchange two names or one that cannot."""
    run = NO_PROC + " " if named else ""
    if exchange:
        return run
    return f"{STRACE} -o /dev/null -e inject=renameat2:error=EINVAL {run}"


PATHS = [(named, exchange) for named in (False, True) for exchange in (True, False)]


def path_name(named, exchange):
    return "%s temporaries, %s" % ("named" if named else "unnamed",
                                   "exchanged" if exchange else "no exchange")


def needs_of(named, exchange):
    return (("tmpfs",) if named else ()) + (() if exchange else ("strace",))


# Every way of putting the outputs in place: old files replaced (their
# modes kept), new ones made; and when the PNG, the last, cannot be put in
# place, the trace and the GIF put back as they were.
PUT_IN_PLACE = [
    *[Case(f"outputs put in place ({path_name(named, exchange)})",
           needs=needs_of(named, exchange),
           setup="echo old >t.txt; chmod 604 t.txt; echo old >a.gif",
           cmd=f"echo tick | {put_in_place(named, exchange)}{R} --trace t.txt --gif a.gif "
               "--png p.png",
           status=1, err=None,
           check='grep -q WinTerminate t.txt && [ "$(stat -c %a t.txt)" = 604 ] && '
                 "is_gif a.gif && is_png p.png && no_temps")
      for named, exchange in PATHS],
    *[Case(f"a PNG that cannot be put in place keeps every old file "
           f"({path_name(named, exchange)})",
           needs=needs_of(named, exchange) + ("strace",), setup=OLD_OUTPUTS,
           cmd=f"echo tick | {STRACE} -o /dev/null "
               + (f"-e inject=renameat2:error=EPERM:when=3 {put_in_place(named, True)}"
                  if exchange else
                  f"-e inject=renameat2:error=EINVAL -e inject=renameat:error=EPERM:when=6 "
                  f"{put_in_place(named, True)}")
               + f"{R} --trace t.txt --gif a.gif --png p.png",
           status=2, err=r"^quorvel-replay: --png p\.png: cannot put it in place: "
                         r"Operation not permitted; no output was changed$",
           check=ALL_OLD)
      for named, exchange in PATHS],
    Case("a PNG that cannot be put in place takes back the new files made",
         needs=("strace",), setup="echo old >p.png",
         cmd=f"echo tick | {STRACE} -o /dev/null -e inject=renameat2:error=EPERM "
             f"{R} --trace t.txt --gif a.gif --png p.png",
         status=2, err=r"--png p\.png: cannot put it in place: .*; no output was changed$",
         check='same p.png old && [ "$(ls -A)" = p.png ]'),
    Case("a root user replaces someone else's file in a folder with the sticky bit",
         setup="chmod 1777 .; echo old >p.png; chown 4242 p.png",
         cmd=f"echo tick | {R} --png p.png",
         status=1, err=None, check='is_png p.png && [ "$(stat -c %u p.png)" = 4242 ]'),
    Case("a user replaces their own file in a folder with the sticky bit",
         needs=("setpriv",),
         setup='chmod o+x "$CASE/.." "$CASE/../.."; chmod 1777 .; echo old >p.png; '
               "chown 65534 p.png",
         cmd=f"echo tick | setpriv --reuid=65534 --regid=65534 --clear-groups {R} --png p.png",
         status=1, err=None, check="is_png p.png && no_temps"),
]


# On the file system of the tests' own: the outputs go to mnt/, what is left
# is read in back/ once it is unmounted. It makes no file without a name, so
# every new file is named beside its target while the run lasts.
ON_FAULT_FS = "cd mnt && "
OLD_ON_FAULT_FS = ("mkdir back; for f in t.txt a.gif p.png; do echo old >back/$f; done; "
                   "echo tick >back/s.txt; { echo 'size 600 500'; yes tick | head -n 300; } "
                   ">back/s2.txt")
ALL_OLD_IN_BACK = ("unmount_fs && cd back && same t.txt old && same a.gif old && "
                   "same p.png old && no_temps")
ALL_THREE = f"{R} --script s.txt --trace t.txt --gif a.gif --png p.png"
# Which output the Nth rename puts in place where nothing can be exchanged:
# the old file is renamed aside, then the new one takes its name.
RENAMES = (("trace", "t"), ("trace", "t"), ("GIF", "a"), ("GIF", "a"), ("PNG", "p"),
           ("PNG", "p"))
OPTION_OF = {"t": r"--trace t\.txt", "a": r"--gif a\.gif", "p": r"--png p\.png"}

# Where the file system lacks hard links and exchanges (vfat, exFAT): each
# old file is kept under a second name by a rename, never replaced for good,
# so that a rename that fails after others puts every old file back.
WITHOUT_LINKS = [
    Case("no hard links and no exchange: every output put in place", needs=("fuse",),
         setup=OLD_ON_FAULT_FS + "; fault_fs --no-link --no-exchange",
         cmd=ON_FAULT_FS + ALL_THREE, status=1, err=None,
         check="unmount_fs && cd back && grep -q WinTerminate t.txt && is_gif a.gif && "
               "is_png p.png && no_temps"),
    Case("no hard links, no exchange and no rename that refuses to replace: every output "
         "put in place", needs=("fuse",),
         setup=OLD_ON_FAULT_FS + "; fault_fs --no-link --no-exchange --no-noreplace",
         cmd=ON_FAULT_FS + ALL_THREE, status=1, err=None,
         check="unmount_fs && cd back && grep -q WinTerminate t.txt && is_gif a.gif && "
               "is_png p.png && no_temps"),
    *[Case(f"no hard links: rename {n} of 6 ({what}) fails, every old file is kept",
           needs=("fuse",),
           setup=OLD_ON_FAULT_FS + f"; fault_fs --no-link --no-exchange --rename-error EIO:{n}",
           cmd=ON_FAULT_FS + ALL_THREE, status=2,
           err=rf"^quorvel-replay: {OPTION_OF[short]}: cannot put it in place: "
               r"Input/output error; no output was changed$",
           check=ALL_OLD_IN_BACK)
      for n, (what, short) in enumerate(RENAMES, 1)],
]

# Every way a write can fail is named, for every output: the first reason,
# not the one the close gives after it.
WRITE_ERRORS = [
    *[Case(f"{text} on writing the {what}{how}", needs=("fuse",),
           setup=OLD_ON_FAULT_FS + f"; fault_fs --write-error {name}:{after}{faults}",
           cmd=ON_FAULT_FS + f"{R} --script s2.txt {option}",
           status=2, err=rf"^quorvel-replay: {option.replace('.', '[.]')}: cannot write: {text}$",
           check="unmount_fs && cd back && same t.txt old && same a.gif old && "
                 "same p.png old && no_temps")
      for name, text in (("ENOSPC", NO_SPACE), ("EDQUOT", "Disk quota exceeded"),
                         ("EFBIG", "File too large"), ("EIO", "Input/output error"))
      for what, option, after in (("trace", "--trace t.txt", 100000),
                                  ("GIF", "--gif a.gif", 20000),
                                  ("PNG", "--png p.png", 500))
      # Every write from then on, or one alone (a quota freed again): the
      # reason is not lost when the writes after it go through.
      for how, faults in (("", ""), (", one write alone", " --write-errors 1"))],
    *[Case(f"{text} when the {what} is synced to the disk", needs=("fuse",),
           setup=OLD_ON_FAULT_FS + f"; fault_fs --fsync-error {name}",
           cmd=ON_FAULT_FS + f"{R} --script s.txt {option}",
           status=2, err=rf"^quorvel-replay: {option.replace('.', '[.]')}: cannot write: {text}$",
           check=ALL_OLD_IN_BACK)
      for name, text in (("ENOSPC", NO_SPACE), ("EDQUOT", "Disk quota exceeded"))
      for what, option in (("trace", "--trace t.txt"), ("PNG", "--png p.png"))],
    Case("a full device as the GIF: the reason, every time", needs=("mknod",), repeat=5,
         setup="mknod full c 1 7", cmd=f"echo 'tick 5' | {R} --gif full",
         status=2, err=rf"^quorvel-replay: --gif full: cannot write: {NO_SPACE}$",
         check="[ -c full ]"),
]

# A working folder deeper than PATH_MAX (25 folders of 200 characters):
# relative outputs are made and replaced there as anywhere. The shell's cd
# cannot go that deep, so the folders are made and entered by Python, which
# then runs the rest of the line there.
DEEP = ("python3 -c 'import os, sys\nfor i in range(25):\n    os.makedirs(\"d\" * 200, "
        "exist_ok=True)\n    os.chdir(\"d\" * 200)\nos.execvp(\"sh\", [\"sh\", \"-c\", "
        "sys.argv[1]])' ")
# The helpers the checks use, for a shell of their own.
PRELUDE_CHECKS = ("is_png() { head -c 4 \"$1\" | grep -q PNG; }; "
                  "is_gif() { [ \"$(head -c 6 \"$1\")\" = GIF89a ]; }; "
                  "no_temps() { ! ls -A \"${1:-.}\" | grep -q \"^\\..*\\.[a-z0-9]\\{6\\}\\$\"; }; ")
DEEP_FOLDERS = [
    Case("a working folder deeper than PATH_MAX",
         setup=DEEP + "'echo old >p.png; echo tick >s.txt'",
         cmd=DEEP + f"'{R} --script s.txt --trace t.txt --gif a.gif --png p.png'",
         status=1, err=None,
         check=(DEEP + "'" + PRELUDE_CHECKS + "grep -q WinTerminate t.txt && is_gif a.gif && "
                "is_png p.png && no_temps'")),
    Case("a working folder deeper than PATH_MAX, a link to the file there",
         setup=DEEP + "'mkdir sub; echo old >sub/p.png; ln -s sub/p.png l.png'",
         cmd=DEEP + f"'echo tick | {R} --png l.png'",
         status=1, err=None,
         check=DEEP + "'" + PRELUDE_CHECKS + "[ -L l.png ] && is_png sub/p.png && no_temps sub'"),
]

# The folder that holds an output stays the one the run started with: a
# named temporary there is removed, and the outputs put in place, from its
# descriptor, whatever happens to its path meanwhile.
MID_RUN = ("until ls -A mnt/d | grep -q '^\\.p\\.png\\.'; do sleep 0.05; done; ")
FOLDER_MOVED = [
    Case("the output folder renamed during the run: SIGTERM removes the named temporary",
         needs=("fuse",),
         setup="mkdir -p back/d; echo old >back/d/p.png; " + LONG_SCRIPT + "; fault_fs",
         cmd=f"{R} --script s.txt --png mnt/d/p.png & p=$!; {MID_RUN}"
             "mv mnt/d mnt/e; kill -TERM $p; wait $p 2>wait.err",
         status=143, err=None,
         check="unmount_fs && cd back/e && same p.png old && no_temps"),
    Case("the output folder renamed during the run: the outputs are put in place there",
         needs=("fuse",), timeout=60,
         setup="mkdir -p back/d; echo old >back/d/p.png; echo 'tick 300000' >s.txt; fault_fs",
         cmd=f"{R} --script s.txt --png mnt/d/p.png & p=$!; {MID_RUN}"
             "kill -STOP $p; mv mnt/d mnt/e; kill -CONT $p; wait $p",
         status=1, err=None,
         check="unmount_fs && cd back/e && is_png p.png && no_temps"),
    Case("a read-only bind mount over the output folder during the run: SIGTERM removes the "
         "named temporary", needs=("fuse",),
         setup="mkdir -p back/d other; echo old >back/d/p.png; " + LONG_SCRIPT + "; fault_fs",
         cmd=f"{R} --script s.txt --png mnt/d/p.png & p=$!; {MID_RUN}"
             "mount --bind -o ro other mnt/d; kill -TERM $p; wait $p 2>wait.err; s=$?; "
             "umount mnt/d; exit $s",
         status=143, err=None,
         check="unmount_fs && cd back/d && same p.png old && no_temps"),
]


# Memory that runs out anywhere in a run (the GIF's frames, the PNG's rows,
# the platform's own): from a limit at which the tool cannot start to one at
# which it succeeds, every run leaves either every old file or every new
# one, and says why in one line.
def out_of_memory_scan(script, outputs):
    """A shell loop over ulimit -v from 4000 KiB in steps of 50 up to the first
    limit at which the run succeeds, every old file checked after each."""
    files = " ".join(path for _, path in outputs)
    options = " ".join(f"{option} {path}" for option, path in outputs)
    checks = {"--trace": "grep -q WinTerminate", "--gif": "is_gif", "--png": "is_png"}
    new = " && ".join(f"{checks[option]} {path}" for option, path in outputs)
    return r"""
# A signal that ends a run before main (the platform's start-up) makes the
# shell say so; what the scan finds goes to scan.log.
exec 2>/dev/null
printf '%s' >s.txt
said=0; v=4000
while [ $v -le 40000 ]; do
  for f in %s; do echo old >$f; done
  ( ulimit -v $v; "$TOOL" --variant dots --script s.txt %s 2>err.txt ); rc=$?
  if [ $rc = 1 ]; then
    %s && [ ! -s err.txt ] ||
      echo "$v: a run that succeeded left an output that is not new" >>scan.log
    break
  fi
  for f in %s; do
    same $f old || echo "$v: $f changed by a run that failed with status $rc" >>scan.log
  done
  no_temps || echo "$v: a temporary file is left" >>scan.log
  # Below some limit the loader or the start-up cannot run at all. Memory
  # is all that can fail here, and the one line says so (not "no pels to
  # show", nor that a picture could not be written).
  if [ $rc = 2 ]; then
    [ $(wc -l <err.txt) = 1 ] || echo "$v: not one line: $(cat err.txt)" >>scan.log
    grep -q 'out of memory$' err.txt || echo "$v: $(cat err.txt)" >>scan.log
    said=1
  fi
  v=$((v + 50))
done
[ $rc = 1 ] || echo "no run succeeded up to $v KiB" >>scan.log
[ $said = 1 ] || echo "no run said it ran out of memory" >>scan.log
""" % (script, files, options, new, files)


# The same with the tool's operator new made to fail from its Nth call on,
# for every N up to the run's own number of calls: the same in every build.
EVERY_ALLOCATION = r"""
printf 'tick 300\nclick1 100 100\nclick2 5 5\ntick 20\nsize 700 600\ntick 5\n' >s.txt
QUORVEL_ALLOCATIONS_MADE=made.txt "$FAILING_TOOL" --variant dots --script s.txt --trace t.txt \
  --gif a.gif --png p.png
[ $? = 1 ] || exit 3
made=$(cat made.txt); n=0
while [ $n -lt $made ]; do
  for f in t.txt a.gif p.png; do echo old >$f; done
  QUORVEL_FAIL_ALLOCATIONS_FROM=$n "$FAILING_TOOL" --variant dots --script s.txt --trace t.txt \
    --gif a.gif --png p.png 2>err.txt; rc=$?
  for f in t.txt a.gif p.png; do
    same $f old || echo "$n: $f changed by a run that failed with status $rc" >>scan.log
  done
  [ $rc = 2 ] && [ $(wc -l <err.txt) = 1 ] && grep -q 'out of memory$' err.txt ||
    echo "$n: status $rc, $(cat err.txt)" >>scan.log
  no_temps || echo "$n: a temporary file is left" >>scan.log
  n=$((n + 1))
done
[ $made -gt 0 ]
"""
MEMORY = [
    Case("every allocation of a run failing in turn: every old file kept, one line",
         timeout=300, cmd=EVERY_ALLOCATION, status=0, err=None,
         check="[ ! -e scan.log ] || { cat scan.log; false; }"),
    *[Case(f"memory that runs out at any point of a run ({what}): every output or none",
           needs=("memory-limit",), timeout=300, cmd=out_of_memory_scan(script, outputs),
           status=0, err=None, check="[ ! -e scan.log ] || { cat scan.log; false; }")
      for what, script, outputs in (
          ("clicks, sizes, three outputs",
           r"tick 300\nclick1 100 100\nclick2 5 5\ntick 20\nsize 700 600\ntick 5\n",
           (("--trace", "t.txt"), ("--gif", "a.gif"), ("--png", "p.png"))),
          ("the largest picture", r"size 1024 768\ntick 2\n", (("--png", "p.png"),)))],
]

FILES_KEPT = [
    # A failed run leaves every path as it was; nothing half-made remains.
    Case("an output that cannot be made keeps the others' old files",
         setup="echo old >t.txt; echo old >a.gif",
         cmd=f"echo tick | {R} --trace t.txt --gif a.gif --png /nonexistent/p.png",
         status=2, err=r"^quorvel-replay: --png /nonexistent/p\.png: No such file",
         check="same t.txt old && same a.gif old && no_temps"),
    Case("a bad script keeps the old files",
         setup="echo old >t.txt; echo old >a.gif",
         cmd=f"printf 'tick\\nwiggle\\n' | {R} --trace t.txt --gif a.gif",
         status=2, err=r"standard input, line 2: unknown action",
         check="same t.txt old && same a.gif old && no_temps"),
    Case("no window keeps the old pictures and writes the trace",
         setup="echo old >a.gif; echo old >p.png",
         cmd=f"echo tick | {L} --no-window --gif a.gif --png p.png --trace t.txt",
         status=2, err=r"cannot open a window",
         check="same a.gif old && same p.png old && grep -q WinTerminate t.txt && no_temps"),
    Case("a full device as the trace stays a device",
         needs=("mknod",), setup="mknod full c 1 7",
         cmd=f"echo 'tick 5' | {R} --trace full",
         status=2, err=rf"^quorvel-replay: --trace full: cannot write: {NO_SPACE}$",
         check="[ -c full ]"),
    Case("a full device as the GIF stays a device, the trace's old file too",
         needs=("mknod",), setup="mknod full c 1 7; echo old >t.txt",
         cmd=f"echo 'tick 5' | {R} --gif full --trace t.txt",
         status=2, err=rf"^quorvel-replay: --gif full: cannot write: {NO_SPACE}$",
         check="[ -c full ] && same t.txt old && no_temps"),
    Case("a full device as the PNG stays a device",
         needs=("mknod",), setup="mknod full c 1 7",
         cmd=f"echo 'tick 5' | {R} --png full",
         status=2, err=rf"^quorvel-replay: --png full: cannot write: {NO_SPACE}$",
         check="[ -c full ]"),
    Case("a null device takes every output and stays a device",
         needs=("mknod",), setup="mknod null c 1 3",
         cmd=f"echo 'tick 5' | {R} --trace null --gif null --png null",
         status=1, err=None, check="[ -c null ]"),
    Case("a fifo is written directly and stays a fifo",
         setup="mkfifo f",
         cmd=f"cat f >got & echo tick | {R} --trace f; s=$?; wait; exit $s",
         status=1, err=None, check="[ -p f ] && grep -q WinTerminate got"),
    Case("the trace to /dev/stdout appended to a file keeps what was there",
         setup="echo first >log.txt",
         cmd=f"echo tick | {R} --trace /dev/stdout >>log.txt",
         status=1, err=None,
         check='[ "$(head -n 1 log.txt)" = first ] && grep -q WinTerminate log.txt'),
    Case("a link's target is replaced, the link stays",
         setup="mkdir sub; echo old >sub/t.gif; ln -s sub/t.gif l.gif",
         cmd=f"echo tick | {R} --gif l.gif",
         status=1, err=None, check="[ -L l.gif ] && is_gif sub/t.gif && no_temps && no_temps sub"),
    Case("a dangling link's target is made",
         setup="mkdir sub; ln -s sub/new.png l.png",
         cmd=f"echo tick | {R} --png l.png",
         status=1, err=None, check="[ -L l.png ] && is_png sub/new.png"),
    Case("a loop of links is refused",
         setup="ln -s a b; ln -s b a", cmd=f"echo tick | {R} --gif a",
         status=2, err=r"^quorvel-replay: --gif a: Too many levels of symbolic links$",
         check="[ -L a ] && [ -L b ] && no_temps"),
    Case("a failed run keeps a link's target",
         needs=("mknod",),
         setup="mkdir sub; echo old >sub/t.gif; ln -s sub/t.gif l.gif; mknod full c 1 7",
         cmd=f"echo tick | {R} --gif l.gif --trace full",
         status=2, err=r"--trace full: cannot write",
         check="[ -L l.gif ] && same sub/t.gif old && no_temps sub"),
    Case("a folder as the GIF stays a folder",
         setup="mkdir d", cmd=f"echo tick | {R} --gif d",
         status=2, err=r"^quorvel-replay: --gif d: Is a directory$", check="[ -d d ] && no_temps"),
    Case("a new file's mode honours the umask",
         cmd=f"umask 027; echo tick | {R} --trace t.txt",
         status=1, err=None, check='[ "$(stat -c %a t.txt)" = 640 ]'),
    Case("a replaced file keeps its mode",
         setup="echo old >t.txt; chmod 604 t.txt",
         cmd=f"echo tick | {R} --trace t.txt",
         status=1, err=None,
         check='[ "$(stat -c %a t.txt)" = 604 ] && grep -q WinTerminate t.txt'),
    Case("SIGTERM mid-run removes the temporary file and keeps the old GIF",
         setup="echo old >a.gif",
         cmd=f"echo 'tick 90000' | {R} --gif a.gif & p=$!; "
             "sleep 0.5; kill -TERM $p; wait $p 2>wait.err",
         status=143, err=None, check="same a.gif old && no_temps"),
]

SIGNALS = [
    # Whatever signal ends a run, no temporary file is left.
    *[Case(f"SIG{name} removes a named temporary and keeps the old picture",
           tmpfs=True, setup="echo old >p.png; " + LONG_SCRIPT,
           cmd=f"ulimit -c 0; {DEFAULT_SIGNALS} {NO_PROC} {R} --script s.txt --png p.png & p=$!; "
               f"wait_until named_temp p.png; kill -{name} $p; wait $p 2>wait.err",
           status=128 + int(getattr(signal, "SIG" + name)), err=None,
           check="same p.png old && no_temps")
      for name in ("HUP", "INT", "QUIT", "TERM", "USR1", "USR2", "ALRM", "VTALRM", "PROF",
                   "XCPU")],
    Case("a CPU limit reached removes a named temporary",
         tmpfs=True, setup="echo old >p.png; " + LONG_SCRIPT,
         cmd=f"ulimit -c 0; ulimit -S -t 1; {NO_PROC} {R} --script s.txt --png p.png",
         status=128 + int(signal.SIGXCPU), err=None, check="same p.png old && no_temps"),
    Case("SIGKILL leaves nothing: the new file has no name until it is put in place",
         setup="echo old >p.png; " + LONG_SCRIPT,
         cmd=f"{R} --script s.txt --png p.png & p=$!; "
             "wait_until unnamed_file $p; kill -KILL $p; wait $p 2>wait.err",
         status=137, err=None,
         check='same p.png old && [ "$(ls -A | tr "\\n" " ")" = "p.png s.txt wait.err " ]'),
]

# A new file is never wider than the one it replaces, not for a moment.
MODES = [
    *[Case(f"the temporary for a replaced file is never wider than it{how}",
           needs=("strace",) + needs, setup="echo old >p.png; chmod 600 p.png",
           cmd=f"umask 0; echo tick | {STRACE} -o st.txt -e trace=openat,fchmod {run}"
               f"{R} --png p.png",
           status=1, err=None,
           check="m=$(made_modes st.txt); [ -n \"$m\" ] && for x in $m; do "
                 "[ $((0$x & 0177)) -eq 0 ] || exit 1; done; [ \"$(stat -c %a p.png)\" = 600 ]")
      for how, run, needs in (("", "", ()),
                              (", named for want of /proc/self/fd", NO_PROC + " ", ("tmpfs",)))],
]

FULL_DISKS = [
    # A full disk: the GIF writer never touches a closed stream.
    Case("a GIF on a full disk: status 2 and one line every time",
         tmpfs=True, repeat=40,
         cmd=f"echo 'tick 200' | {R} --gif a.gif",
         status=2, err=rf"^quorvel-replay: --gif a\.gif: cannot write: {NO_SPACE}$",
         check="empty_folder"),
    Case("a GIF on a full disk under valgrind",
         tmpfs=True, needs=("valgrind",), timeout=120,
         cmd=f"echo 'tick 200' | $VALGRIND {R} --gif a.gif",
         status=2, err=rf"^quorvel-replay: --gif a\.gif: cannot write: {NO_SPACE}$",
         check="empty_folder"),
    Case("a trace on a full disk leaves no partial file",
         tmpfs=True, cmd=f"echo 'tick 3000' | {L} --trace t.txt",
         status=2, err=rf"--trace t\.txt: cannot write: {NO_SPACE}", check="empty_folder"),
    Case("a trace on a full disk keeps the old file",
         tmpfs=True, setup="echo old >t.txt",
         cmd=f"echo 'tick 3000' | {L} --trace t.txt",
         status=2, err=rf"--trace t\.txt: cannot write: {NO_SPACE}",
         check='same t.txt old && [ "$(ls -A)" = t.txt ]'),
    Case("a PNG on a full disk",
         tmpfs=True, setup="head -c 65536 /dev/zero >fill || true",
         cmd=f"printf 'size 1000 700\\ntick 3\\n' | {R} --png p.png",
         status=2, err=rf"^quorvel-replay: --png p\.png: cannot write: {NO_SPACE}$",
         check='[ "$(ls -A)" = fill ]'),
    Case("the file size limit: an error, not SIGXFSZ",
         cmd=f"ulimit -f 8; echo 'tick 3000' | {L} --trace t.txt",
         status=2, err=r"--trace t\.txt: cannot write: File too large", check="empty_folder"),
    Case("a pipe with no reader: an error, not SIGPIPE",
         cmd=f"{{ echo 'tick 3000' | {L} --trace -; echo $? >rc; }} | head -c 10 >h.txt; "
             "exit $(cat rc)",
         status=2, err=r"^quorvel-replay: --trace -: cannot write"),
]

OVERLAPS = [
    # Outputs that are the script or each other are refused before the run.
    *[Case(what, setup=setup, cmd=cmd, status=2,
           err=rf"^quorvel-replay: --{first} and --{second} are the same file$", check=check)
      for what, setup, cmd, first, second, check in (
          ("the GIF is the script", "echo tick >s.txt",
           f"{R} --script s.txt --gif s.txt", "script", "gif", "same s.txt tick"),
          ("the trace and the GIF are one new path", "",
           f"echo tick | {R} --trace x --gif ./x", "trace", "gif", "empty_folder"),
          ("the PNG is a hard link of the trace", "echo old >t.txt; ln t.txt h.png",
           f"echo tick | {R} --trace t.txt --png h.png", "trace", "png", "same t.txt old"),
          ("the GIF is a link to the script", "echo tick >s.txt; ln -s s.txt l.gif",
           f"{R} --script s.txt --gif l.gif", "script", "gif", "same s.txt tick"),
          ("the GIF is the script on standard input", "echo tick >s.txt",
           f"{R} --gif s.txt <s.txt", "script", "gif", "same s.txt tick"),
          ("the trace on standard output is the GIF", "echo tick >s.txt",
           f"{R} --script s.txt --trace - --gif o.gif >o.gif", "trace", "gif",
           "[ ! -s o.gif ]"))],
    Case("standard output closed: the trace to it is refused",
         setup="echo tick >s.txt", cmd=f"{R} --script s.txt --gif c.gif --trace - >&-",
         status=2, err=r"--trace -: standard output is closed", check="[ ! -e c.gif ]"),
    Case("standard output closed: the GIF does not land on it",
         setup="echo tick >s.txt", cmd=f"{R} --script s.txt --gif c.gif >&-",
         status=1, err=None, check="is_gif c.gif"),
    Case("standard error closed: the message lands in no output",
         cmd=f"echo tick | {R} --trace t.txt --gif /nonexistent/a.gif 2>&-",
         status=2, err=None, check="empty_folder"),
    Case("standard error closed: the program's message stays out of the trace",
         cmd=f"echo tick | {L} --no-window --trace t.txt 2>&-",
         status=2, err=None,
         check="grep -q WinTerminate t.txt && ! grep -q 'cannot open' t.txt"),
    *[Case(f"{stream} closed: {path} is refused, not written to the placeholder",
           setup=LONG_SCRIPT, timeout=10,
           cmd=f"{R} --script s.txt --trace {path} {redirect}",
           status=2, err=err)
      for stream, path, redirect, err in (
          ("standard output", "/dev/stdout", ">&-",
           r"^quorvel-replay: --trace /dev/stdout: standard output is closed$"),
          ("standard output", "/proc/self/fd/1", ">&-",
           r"^quorvel-replay: --trace /proc/self/fd/1: standard output is closed$"),
          ("standard error", "/dev/stderr", "2>&- 2>/dev/null; exit 2", None))],
    Case("standard output closed: a null device is still a null device",
         cmd=f"echo tick | {R} --trace /dev/null >&-", status=1, err=None),
    *[Case(f"{option}{sep}/dev/stdout on a terminal is refused, as - is", setup="echo tick >s.txt",
           timeout=10,
           cmd=f"script -qec '\"$TOOL\" --variant dots --script s.txt {option}{sep}/dev/stdout' "
               "/dev/null >out.txt",
           status=2, err=None,
           check=f"grep -q '^quorvel-replay: {option} /dev/stdout: writes to a file, not to a "
                 "terminal' out.txt && [ $(wc -l <out.txt) = 1 ]")
      for option, sep in (("--png", "="), ("--gif", " "))],
    Case("a picture to /dev/stdout redirected to a file is written",
         cmd=f"echo tick | {R} --png /dev/stdout >p.png", status=1, err=None,
         check="is_png p.png"),
    Case("a bind-mounted alias of the output folder is found before the run",
         setup="mkdir a b; " + LONG_SCRIPT, timeout=10,
         cmd="unshare -m sh -c 'mount --bind a b && exec \"$@\"' sh "
             f"{R} --script s.txt --trace a/x --png b/x",
         status=2, err=r"^quorvel-replay: --trace and --png are the same file$",
         check='[ -z "$(ls -A a)" ]'),
    Case("standard output closed: the usage is not printed into the void",
         cmd=f"{R} --help >&-", status=2, err=r"--help: standard output is closed"),
    Case("standard input closed: the script from it is refused",
         cmd=f"{R} <&-", status=2, err=r"--script -: standard input is closed"),
]

ENDLESS = [
    # Scripts without end, and runs without end, are refused at once.
    Case("a zero device as the script", needs=("mknod",), timeout=10,
         setup="mknod zero c 1 5", cmd=f"{R} --script zero",
         status=2, err=r"^quorvel-replay: zero, line 1: longer than 4096 bytes$"),
    Case("an endless script on standard input", timeout=10,
         cmd=f"yes tick | {R}", status=2,
         err=r"^quorvel-replay: standard input: longer than 16 MiB"),
    Case("a line longer than the limit", timeout=10,
         cmd=f"awk 'BEGIN {{ printf \"tick #\"; for (i = 0; i < 5000; i++) printf \"x\"; "
             f"print \"\" }}' | {R}",
         status=2, err=r"standard input, line 1: longer than 4096 bytes"),
    Case("a run of more than 100 million ticks", timeout=10,
         cmd=f"yes 'tick 1000000' | head -n 101 | {R}",
         status=2, err=r"standard input, line 101: .*100000000 timer periods"),
    Case("a GIF of more than 100000 frames", timeout=10,
         cmd=f"echo 'tick 100000' | {R} --gif a.gif",
         status=2, err=r"standard input, line 1: .*100000 frames", check="empty_folder"),
    Case("as many ticks without a GIF run",
         cmd=f"echo 'tick 100000' | {L}", status=1, err=None),
    # About 4 KiB of trace a timer period: a script whose trace would pass
    # 1 GiB is refused before anything is made.
    *[Case(f"a {variant} trace that would pass 1 GiB is refused before the run", timeout=10,
           setup="echo old >t.txt; " + LONG_SCRIPT,
           cmd=f'"$TOOL" --variant {variant} --script s.txt --trace {trace}',
           status=2, err=r"^quorvel-replay: s\.txt, line \d+: the --trace file would pass "
                         r"1024 MiB, the most it may have",
           check="same t.txt old && no_temps")
      for variant in ("labels", "dots") for trace in ("t.txt", "-")],
    Case("more ticks than a dots trace may have run without one", timeout=60,
         cmd=f"echo 'tick 200000' | {R} --png p.png", status=1, err=None,
         check="is_png p.png"),
]

AS_DOCUMENTED = [
    # What the README and the user write is read as documented.
    Case("a script that starts with a byte-order mark runs",
         cmd=f"printf '\\357\\273\\277tick 2\\r\\nclose\\r\\n' | {R} --trace t.txt",
         status=1, err=None, check="[ $(grep -c 'msg WM_TIMER' t.txt) = 2 ]"),
    Case("zero written with a sign is zero",
         cmd=f"printf 'click1 -0 -00\\n' | {R} --trace t.txt",
         status=1, err=None, check="grep -q '^msg WM_BUTTON1DOWN 0 ' t.txt"),
    Case("a script whose lines end in carriage returns alone is refused, not misread",
         setup="echo old >t.txt",
         cmd=f"printf '# the demo\\rtick 3\\rclose\\r' | {R} --trace t.txt",
         status=2, err=r"^quorvel-replay: standard input, line 1: a carriage return alone ends no",
         check="same t.txt old && no_temps"),
    Case("a picture of a client with no pels is refused before the run", timeout=10,
         setup="echo old >p.png",
         cmd=f"{{ printf 'tick\\nsize 0 0\\n'; yes 'tick 1000000' | head -n 99; }} | "
             f"{R} --png p.png",
         status=2, err=r"^quorvel-replay: standard input, line 2: the --png picture would be 0 x 0",
         check="same p.png old && no_temps"),
    Case("the README's example script runs",
         cmd="sed -n '/^A script has one action a line/,/^The trace/p' \"$README\" | "
             f"sed -n 's/^    //p' >s.txt; {R} --script s.txt --trace t.txt",
         status=1, err=None,
         check="[ $(wc -l <s.txt) -ge 5 ] && grep -q WM_BUTTON2DOWN t.txt && "
               "grep -q 'msg WM_CLOSE' t.txt"),
    Case("a seed with leading zeros",
         setup="echo tick >s.txt",
         cmd=f"{R} --seed 1 --script s.txt --trace a.txt; "
             f"{R} --seed 00000000001 --script s.txt --trace b.txt",
         status=1, err=None, check="cmp a.txt b.txt"),
    Case("a seed too large however written",
         cmd=f"echo tick | {R} --seed 0004294967296", status=2, err=r"--seed must be"),
]

ONE_LINE = [
    # Messages stay one line whatever the user's text holds.
    Case("a newline in an option",
         cmd=f"echo tick | {R} \"$(printf -- '--fa\\nst')\"",
         status=2, err=r"^quorvel-replay: unknown option --fa\\nst \(try --help\)$"),
    Case("a newline in the script's name",
         cmd=f"{R} --script \"$(printf 'no\\nfile')\"",
         status=2, err=r"^quorvel-replay: --script no\\nfile: No such file"),
    Case("a newline in a bad script's name",
         setup="printf 'wiggle\\n' >\"$(printf 's\\nt')\"",
         cmd=f"{R} --script \"$(printf 's\\nt')\"",
         status=2, err=r"^quorvel-replay: s\\nt, line 1: unknown action"),
    Case("an escape in an output's name",
         cmd=f"echo tick | {R} --gif \"$(printf '/nonexistent/a\\033b')\"",
         status=2, err=r"^quorvel-replay: --gif /nonexistent/a\\x1bb: No such file"),
    # A C1 control (CSI, in UTF-8 and as the byte alone) is escaped too, and
    # so is a backslash: a real newline and the two characters \n differ.
    *[Case(f"{what} in an output's name",
           cmd=f"echo tick | {R} --gif \"$(printf '/nonexistent/{name}')\"",
           status=2, err=rf"^quorvel-replay: --gif /nonexistent/{shown}: No such file")
      for what, name, shown in (
          ("a CSI in UTF-8", "a\\302\\2332J", r"a\\xc2\\x9b2J"),
          ("a CSI byte alone", "a\\2332J", r"a\\x9b2J"),
          ("a real newline", "a\\nb", r"a\\nb"),
          ("a backslash and an n", "a\\\\nb", r"a\\\\nb"),
          ("a byte that is no UTF-8", "caf\\351", r"caf\\xe9"),
          ("UTF-8 past the controls", "caf\\303\\251", "caf\u00e9"))],
    Case("the hacks' bad-command line escapes as the tool does",
         cmd="\"$HACK\" \"$(printf -- '-x\\302\\233y\\\\n\\nz')\"",
         status=2, err=r"^quorveldots: unknown option: -x\\xc2\\x9by\\\\n\\nz; usage: "),
]


# One class a table, so that ctest runs them beside each other.
class FilesKept(unittest.TestCase):
    def test_cases(self):
        run_cases(self, FILES_KEPT)


class Signals(unittest.TestCase):
    def test_cases(self):
        run_cases(self, SIGNALS)


class RefusedBeforeTheRun(unittest.TestCase):
    def test_cases(self):
        run_cases(self, REFUSED_BEFORE_THE_RUN)


class PutInPlace(unittest.TestCase):
    def test_cases(self):
        run_cases(self, PUT_IN_PLACE + MODES)


class WithoutLinks(unittest.TestCase):
    def test_cases(self):
        run_cases(self, WITHOUT_LINKS)


class WriteErrors(unittest.TestCase):
    def test_cases(self):
        run_cases(self, WRITE_ERRORS + FULL_DISKS)


class DeepFolders(unittest.TestCase):
    def test_cases(self):
        run_cases(self, DEEP_FOLDERS)


class FolderMoved(unittest.TestCase):
    def test_cases(self):
        run_cases(self, FOLDER_MOVED)


class OutOfMemory(unittest.TestCase):
    def test_cases(self):
        run_cases(self, MEMORY)


class Overlaps(unittest.TestCase):
    def test_cases(self):
        run_cases(self, OVERLAPS)


class Endless(unittest.TestCase):
    def test_cases(self):
        run_cases(self, ENDLESS)


class AsDocumented(unittest.TestCase):
    def test_cases(self):
        run_cases(self, AS_DOCUMENTED)


class OneLine(unittest.TestCase):
    def test_cases(self):
        run_cases(self, ONE_LINE)


def setUpModule():
    start_cases(TOOL, {"FAILING_TOOL": FAILING_TOOL, "README": README, "HACK": HACK,
                       "FAULT_FS": FAULT_FS},
                sanitized=SANITIZED == "sanitized")


def tearDownModule():
    stop_cases()


if __name__ == "__main__":
    runner.main(__doc__, TOOL=runner.path, FAILING_TOOL=runner.path, README=runner.path,
                HACK=runner.path, FAULT_FS=str, SANITIZED=("sanitized", "plain"))
