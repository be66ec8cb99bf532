# SPDX-License-Identifier: MIT
"""The counts a read-back program (readback_display.h) prints on its
standard output, read as it runs: how many presentations it has made and
checked. A test waits for frames with them, not for time, so that a busy
machine makes the test slower, never wrong. Standard library only."""

import signal
import threading

from processes import wait_until


class ReadbackCounts:
    """Reads proc.stdout (a pipe) to its end in a thread of its own. The
    counts of the latest line: presented, checked, unchecked (presentations
    made while the checks were stopped) and exposed (exposures read)."""

    def __init__(self, proc):
        self.proc = proc
        self.presented = self.checked = self.unchecked = self.exposed = 0
        self.rest = []  # the other lines: the summary at the end
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            text = line.decode(errors="replace")
            words = text.split()
            if len(words) == 8 and words[0::2] == ["presented", "checked", "unchecked", "exposed"]:
                self.presented, self.checked, self.unchecked, self.exposed = (
                    int(word) for word in words[1::2])
            else:
                self.rest.append(text)

    def _wait(self, count, value, what):
        def reached():
            if self.proc.poll() is not None:
                self._reader.join(5)
                return True  # the caller's checks say why it ended
            return value() >= count
        wait_until(reached, 30, what)

    def wait_presents(self, more, what="presentations"):
        """Until the program has presented `more` frames from now."""
        self._wait(self.presented + more, lambda: self.presented, what)

    def wait_checked(self, more, what="checked presentations"):
        """Until the program has checked `more` presentations from now."""
        self._wait(self.checked + more, lambda: self.checked, what)

    def stop_checks(self):
        """SIGUSR2, and until the program has presented a frame without a
        check: a check begun before the signal has ended then (one that
        reads the window while another covers it fails)."""
        before = self.unchecked
        self.proc.send_signal(signal.SIGUSR2)
        self._wait(before + 1, lambda: self.unchecked, "a presentation without a check")

    def wait_exposed(self, before, what="the exposure read"):
        """Until the program has read an exposure more than `before` and
        presented after it: it repairs one as it reads it."""
        self._wait(before + 1, lambda: self.exposed, what)

    def output(self):
        """Once the process has ended: what it printed but the counts."""
        self._reader.join(10)
        return "".join(self.rest)
