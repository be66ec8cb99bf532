#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""quorvel-replay against full disks, closed streams, endless scripts,
overlapping files and odd names: the documented status and one line on
standard error, and no file of the user's lost or changed."""

import signal
import sys

from hostile_cases import Case, main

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
                  f"-e inject=renameat2:error=EINVAL -e inject=rename:error=EPERM:when=3 "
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

CASES = [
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
         status=2, err=r"^quorvel-replay: --gif full: cannot write the GIF$",
         check="[ -c full ] && same t.txt old && no_temps"),
    Case("a full device as the PNG stays a device",
         needs=("mknod",), setup="mknod full c 1 7",
         cmd=f"echo 'tick 5' | {R} --png full",
         status=2, err=r"^quorvel-replay: --png full: cannot write the PNG$",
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

    # A failed run leaves every path as it was; nothing half-made remains.
    *REFUSED_BEFORE_THE_RUN,
    *PUT_IN_PLACE,
    *[Case(f"the temporary for a replaced file is never wider than it{how}",
           needs=("strace",) + needs, setup="echo old >p.png; chmod 600 p.png",
           cmd=f"umask 0; echo tick | {STRACE} -o st.txt -e trace=openat,fchmod {run}"
               f"{R} --png p.png",
           status=1, err=None,
           check="m=$(made_modes st.txt); [ -n \"$m\" ] && for x in $m; do "
                 "[ $((0$x & 0177)) -eq 0 ] || exit 1; done; [ \"$(stat -c %a p.png)\" = 600 ]")
      for how, run, needs in (("", "", ()),
                              (", named for want of /proc/self/fd", NO_PROC + " ", ("tmpfs",)))],

    # A full disk: the GIF writer never touches a closed stream.
    Case("a GIF on a full disk: status 2 and one line every time",
         tmpfs=True, repeat=40,
         cmd=f"echo 'tick 200' | {R} --gif a.gif",
         status=2, err=r"^quorvel-replay: --gif a\.gif: cannot write the GIF$",
         check="empty_folder"),
    Case("a GIF on a full disk under valgrind",
         tmpfs=True, needs=("valgrind",), timeout=120,
         cmd=f"echo 'tick 200' | $VALGRIND {R} --gif a.gif",
         status=2, err=r"^quorvel-replay: --gif a\.gif: cannot write the GIF$",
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
         status=2, err=r"^quorvel-replay: --png p\.png: cannot write the PNG$",
         check='[ "$(ls -A)" = fill ]'),
    Case("the file size limit: an error, not SIGXFSZ",
         cmd=f"ulimit -f 8; echo 'tick 3000' | {L} --trace t.txt",
         status=2, err=r"--trace t\.txt: cannot write: File too large", check="empty_folder"),
    Case("a pipe with no reader: an error, not SIGPIPE",
         cmd=f"{{ echo 'tick 3000' | {L} --trace -; echo $? >rc; }} | head -c 10 >h.txt; "
             "exit $(cat rc)",
         status=2, err=r"^quorvel-replay: --trace -: cannot write"),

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
    Case("standard output closed: the usage is not printed into the void",
         cmd=f"{R} --help >&-", status=2, err=r"--help: standard output is closed"),
    Case("standard input closed: the script from it is refused",
         cmd=f"{R} <&-", status=2, err=r"--script -: standard input is closed"),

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
]

if __name__ == "__main__":
    sys.exit(main(CASES, __doc__))
