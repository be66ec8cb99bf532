#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the wine prefix that the Windows tests of one ctest run share
(setup of the windows_prefix fixture), or removes it (its cleanup):

    make_prefix.py FOLDER          a new 64-bit prefix in FOLDER
    make_prefix.py --remove FOLDER

A new prefix takes 12 to 14 s and some 700 MB, so one serves the whole run.
Its crash dialog is off (ShowCrashDialog=0): a program that crashes ends
instead of waiting for someone to close the dialog. Only a folder this
script made (it holds the mark file) is ever removed, and a folder that is
there without the mark is left alone, with status 1.
"""

import os
import shutil
import subprocess
import sys

MARK = "quorvel-test-prefix"


def env(folder):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WINEPREFIX=folder, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def remove(folder):
    if not os.path.exists(folder):
        return 0
    if not os.path.exists(os.path.join(folder, MARK)):
        print("make_prefix.py: %s is not a prefix of the tests: left alone" % folder,
              file=sys.stderr)
        return 1
    subprocess.run(["wineserver", "-k"], env=env(folder), timeout=60, check=False)
    shutil.rmtree(folder)
    return 0


def make(folder):
    status = remove(folder)
    if status != 0:
        return status
    os.makedirs(folder)
    with open(os.path.join(folder, MARK), "w"):
        pass
    e = env(folder)
    for argv in (["wineboot", "-i"], ["wineserver", "-w"],
                 ["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog",
                  "/t", "REG_DWORD", "/d", "0", "/f"],
                 ["wineserver", "-w"]):
        result = subprocess.run(argv, env=e, capture_output=True, timeout=240)
        if result.returncode != 0:
            print("make_prefix.py: %s failed (%d): %s" % (
                " ".join(argv), result.returncode, result.stderr.decode(errors="replace")),
                file=sys.stderr)
            return 1
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--remove":
        return remove(argv[2])
    if len(argv) == 2:
        return make(argv[1])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
