#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screensaver hack under Debian's xscreensaver, in a private Xvfb.

    daemon_test.py HACK DESCRIPTION [unittest options]

HACK is the built hack (quorvellabels or quorveldots), DESCRIPTION its
xscreensaver description (NAME.xml). The daemon lists the hack as a user's
~/.xscreensaver would; -activate starts it and the screen shows the field,
-deactivate ends it and nothing of it is left. The settings tool's own
loader reads the description without a complaint, and does complain of a
copy with a fault in it, so that its silence means something.
"""

import os
import re
import shutil
import tempfile
import time
import unittest
import xml.etree.ElementTree

from pictures import STAR_COLOURS, shows_alternate
from programs import star_count
from screensaver_daemon import ScreensaverDaemon
from x_session import XSession, wait_until
import runner

HACK = None
DESCRIPTION = None

STARS_WITHIN = 10.0  # seconds: a bound on the wait, not a speed target
GONE_WITHIN = 10.0


def hack_name():
    return os.path.basename(HACK)


def star_pels(shot):
    """Pels in the stars' colours: the field on the screen."""
    return sum(n for colour, n in shot.colours().items() if colour in STAR_COLOURS)


class UnderTheDaemon(unittest.TestCase):
    def setUp(self):
        self.x = XSession(None)
        self.addCleanup(self.x.close)
        self.root = int(self.x.tool(["xwininfo", "-root"]).split("Window id:")[1].split()[0], 16)

    def activate(self, daemon, hack):
        """-activate: the hack starts, in the daemon's window, and the screen
        shows its field. Returns its process id."""
        start = time.monotonic()
        daemon.command("-activate")
        pids = wait_until(lambda: daemon.running(hack), STARS_WITHIN, "the hack to start")
        self.assertEqual(len(pids), 1, "more than one hack running")
        # A streak of every star is a few pels; most of them show.
        wait_until(lambda: star_pels(self.x.screenshot(self.root)) >= 20, STARS_WITHIN,
                   "stars on the screen")
        print("stars %.2f s after -activate" % (time.monotonic() - start))
        # Not in a frame of its own, titled and classed as the programs'.
        for search in (["--name", "^Quorvel$"], ["--class", "^%s$" % hack_name()]):
            out = self.x.tool(["xdotool", "search", "--all"] + search, check=False)
            self.assertEqual(out.split(), [], "the hack made a window of its own")
        return pids[0]

    def deactivate(self, daemon, hack):
        daemon.command("-deactivate")

        def gone():
            daemon.reap()
            return not daemon.running(hack)
        wait_until(gone, GONE_WITHIN, "the hack to end")

    def test_the_options_of_the_description_reach_the_hack(self):
        # The command line the settings tool makes with every option of the
        # description turned on.
        options = [element.get("arg-set") for element in
                   xml.etree.ElementTree.parse(DESCRIPTION).getroot().iter("boolean")]
        self.assertIn("-alternate", options)
        daemon = ScreensaverDaemon(self.x)
        self.addCleanup(daemon.close)
        hack = daemon.reachable(HACK)
        daemon.write_settings('"Quorvel" %s -root %s' % (hack, " ".join(options)))
        daemon.start()
        self.activate(daemon, hack)
        labels = "labels" in hack_name()
        wait_until(lambda: shows_alternate(self.x.screenshot(self.root), star_count(), labels),
                   STARS_WITHIN, "the alternate mode on the screen")
        self.deactivate(daemon, hack)
        self.assertEqual([line for line in daemon.log_text().splitlines()
                          if line.startswith(hack_name() + ":")], [])

    def test_activate_shows_the_field_and_deactivate_ends_the_hack(self):
        daemon = ScreensaverDaemon(self.x)
        self.addCleanup(daemon.close)
        hack = daemon.reachable(HACK)
        daemon.write_settings('"Quorvel" %s -root' % hack)
        daemon.start()
        self.assertEqual(star_pels(self.x.screenshot(self.root)), 0, "stars before activation")

        first = self.activate(daemon, hack)
        # The daemon ends the hack and starts the next, and says how the
        # first one ended.
        daemon.command("-cycle")
        wait_until(lambda: [p for p in daemon.running(hack) if p != first], STARS_WITHIN,
                   "the next hack")
        wait_until(lambda: "child pid %d " % first in daemon.log_text(), STARS_WITHIN,
                   "the daemon to see the first hack end")
        self.deactivate(daemon, hack)
        # Once more, from a screen without the daemon's windows.
        self.activate(daemon, hack)
        self.deactivate(daemon, hack)

        log = daemon.log_text()
        self.assertIn('"%s' % hack, log)  # the daemon launched it, by that path
        # The daemon puts what a hack writes on its own standard error: no
        # line of the hack's.
        self.assertEqual([line for line in log.splitlines()
                          if line.startswith(hack_name() + ":")], [], log)
        # How the hack it ended went, in its own words: by the SIGTERM it
        # sent, as every other hack ends, not a status (0 reads as abnormal),
        # a fault's 2 or its SIGKILL after a wait.
        ends = [line for line in log.splitlines() if "child pid %d " % first in line]
        self.assertTrue(ends, log)
        for line in ends:
            self.assertTrue(line.endswith("exited normally with SIGTERM"), line)


class NewAccount(unittest.TestCase):
    """The README's command makes a ~/.xscreensaver for an account that has
    none, and the daemon runs a Quorvel hack from it."""

    def setUp(self):
        self.x = XSession(None)
        self.addCleanup(self.x.close)
        self.root = int(self.x.tool(["xwininfo", "-root"]).split("Window id:")[1].split()[0], 16)

    def readme_block(self):
        readme = os.path.join(os.path.dirname(DESCRIPTION), "..", "..", "README.md")
        with open(readme, encoding="utf-8") as f:
            blocks = re.findall(r"\n\n((?:    .*\n)+)", f.read())
        found = [b for b in blocks if "~/.xscreensaver <<" in b]
        self.assertEqual(len(found), 1, "the README's block for ~/.xscreensaver")
        return "\n".join(line[4:] for line in found[0].splitlines())

    def test_the_readme_makes_a_settings_file_that_runs_the_hacks(self):
        block = self.readme_block()
        daemon = ScreensaverDaemon(self.x)
        self.addCleanup(daemon.close)
        daemon.own_home()
        # Both hacks by name on the daemon's PATH, as the package puts them
        # in its folder of hacks.
        hacks = ("quorveldots", "quorvellabels")
        for name in hacks:
            daemon.reachable(HACK, name)
        made = daemon.run_as_user(["bash", "-euc", block])
        self.assertEqual((made.returncode, made.stderr), (0, ""))
        settings = os.path.join(daemon.home, ".xscreensaver")
        with open(settings) as f:
            text = f.read()
        daemon.start()
        daemon.command("-activate")
        running = wait_until(lambda: [p for h in hacks for p in daemon.running(h)],
                             STARS_WITHIN, "a hack to start")
        self.assertEqual(len(running), 1)
        wait_until(lambda: star_pels(self.x.screenshot(self.root)) >= 20, STARS_WITHIN,
                   "stars on the screen")
        daemon.command("-deactivate")
        # A second time, the file is there: left as it is.
        again = daemon.run_as_user(["bash", "-euc", block])
        self.assertEqual((again.returncode, again.stderr), (0, ""))
        with open(settings) as f:
            self.assertEqual(f.read(), text)


class DescriptionLoader(unittest.TestCase):
    """xscreensaver-settings --debug reads the selected hack's description as
    soon as it starts, and says what it does not understand."""

    def setUp(self):
        if os.getuid() != 0:
            self.skipTest("the settings tool's folder of descriptions is replaced as root only")
        self.x = XSession(None)
        self.addCleanup(self.x.close)

    def load(self, text):
        name = os.path.splitext(os.path.basename(DESCRIPTION))[0]
        folder = tempfile.mkdtemp(prefix="quorvel-descriptions-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, name + ".xml")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o644)
        daemon = ScreensaverDaemon(self.x)
        self.addCleanup(daemon.close)
        daemon.write_settings("%s -root" % name)
        reading = "reading /usr/share/xscreensaver/config/%s.xml" % name
        # After it reads the description of the selected hack it selects it
        # in its list.
        log = daemon.run_settings(folder, 30, lambda log: reading in log
                                  and "select list elt" in log.split(reading, 1)[1])
        self.assertIn(reading, log)
        return [line for line in log.splitlines()
                if "WARNING" in line or "parser error" in line or "error" in line.lower()
                and name in line]

    def test_the_description_loads_without_a_complaint(self):
        with open(DESCRIPTION) as f:
            text = f.read()
        name = os.path.splitext(os.path.basename(DESCRIPTION))[0]
        self.assertIn('<screensaver name="%s" ' % name, text)
        self.assertEqual(self.load(text), [])

    def test_a_fault_in_the_description_is_told(self):
        with open(DESCRIPTION) as f:
            text = f.read()
        faults = (
            ("an unknown tag", re.sub(r"(<command [^>]*/>)", r'\1<slider id="x"/>', text)),
            ("a tag left open", text.replace("</screensaver>", "")),
        )
        for what, faulty in faults:
            with self.subTest(what):
                self.assertNotEqual(faulty, text)
                self.assertNotEqual(self.load(faulty), [])


if __name__ == "__main__":
    runner.main(__doc__, HACK=runner.path, DESCRIPTION=runner.path)
