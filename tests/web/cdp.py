# SPDX-License-Identifier: MIT
"""Debian's chromium, headless, driven over the DevTools protocol.

Browser() starts /usr/bin/chromium on a private profile (also its home and
XDG folders, removed at the end) with remote debugging
on a port the kernel chooses, and opens pages on it (flattened sessions on one
socket). Nothing but 127.0.0.1 can be reached: every other host name fails to
resolve and every other request goes to a proxy where nothing listens.
Everything waits a bounded time.
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import websocket  # Debian: python3-websocket

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")

FLAGS = [
    "--headless=new",
    "--remote-debugging-port=0",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-default-apps",
    "--disable-gpu",
    "--disable-breakpad",
    "--disable-crash-reporter",
    "--mute-audio",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--proxy-server=127.0.0.1:9",
    "--window-size=800,600",
]

START_WITHIN = 30  # seconds for chromium to open its DevTools port


class Browser:
    def __init__(self, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="quorvel-chromium-")
        flags = list(FLAGS) + list(extra_flags)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # chromium refuses to run as root with it
        # Whatever chromium keeps outside its profile goes there as well.
        env = dict(os.environ, HOME=self.profile, XDG_CONFIG_HOME=self.profile,
                   XDG_CACHE_HOME=self.profile)
        self.proc = subprocess.Popen(
            [CHROMIUM, f"--user-data-dir={self.profile}", *flags, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, env=env)
        try:
            port, path = self._read_port()
            # No Origin header: chromium refuses sockets from origins it does not list.
            self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}",
                                                  suppress_origin=True, timeout=30)
        except BaseException:
            self._stop()
            raise
        self.next_id = 0
        self.events = []

    def _read_port(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + START_WITHIN
        while True:
            try:
                with open(port_file) as f:
                    words = f.read().split()
                if len(words) >= 2:
                    return words[0], words[1]
            except FileNotFoundError:
                pass
            if self.proc.poll() is not None:
                raise RuntimeError(f"chromium ended with status {self.proc.returncode}")
            if time.monotonic() > deadline:
                raise RuntimeError("chromium did not open its DevTools port")
            time.sleep(0.05)

    def send(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)
            if time.monotonic() > deadline:
                raise TimeoutError(method)

    def wait_event(self, method, session, since, timeout=30, match=lambda params: True):
        """The index among the events of the first one of the method for the
        session, from the index since on, whose parameters match; read from
        the browser until it comes."""
        deadline = time.monotonic() + timeout
        while True:
            for at in range(since, len(self.events)):
                event = self.events[at]
                if event.get("method") == method and event.get("sessionId") == session and \
                        match(event.get("params", {})):
                    return at
            since = len(self.events)
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(method)
            self.ws.settimeout(remaining)
            try:
                self.events.append(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                raise TimeoutError(method) from None

    def new_page(self, url, time_zone=None):
        """A new tab showing url; time_zone (an IANA name) overrides the browser's."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        page.send("Page.enable")
        page.send("Runtime.enable")
        if time_zone:
            page.send("Emulation.setTimezoneOverride", {"timezoneId": time_zone})
        page.navigate(url)
        return page

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        self._stop()
        try:
            self.ws.close()
        except Exception:
            pass

    def _stop(self):
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)  # its own process group only
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def follow(self, action, timeout=30):
        """Does action(), which makes the page load another document, and
        returns once that document has been parsed: a script evaluated
        while the old one goes away fails ("Inspected target navigated or
        closed"), and one evaluated before the new one has come reads the
        old."""
        since = len(self.browser.events)
        action()
        # The new document in the top frame, then its parsing done.
        at = self.browser.wait_event("Page.frameNavigated", self.session, since, timeout,
                                     lambda params: "parentId" not in params["frame"])
        self.browser.wait_event("Page.domContentEventFired", self.session, at + 1, timeout)

    def navigate(self, url):
        self.follow(lambda: self.send("Page.navigate", {"url": url}))

    def reload(self):
        self.follow(lambda: self.send("Page.reload"))

    def eval(self, expression):
        result = self.send("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True,
                            "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {expression}")
            time.sleep(0.05)

    def mouse(self, kind, x, y, button="left", buttons=0):
        self.send("Input.dispatchMouseEvent",
                  {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons,
                   "clickCount": 1 if kind != "mouseMoved" else 0})

    def click(self, x, y, button="left"):
        """A press and release at viewport CSS pixel (x, y)."""
        held = 1 if button == "left" else 2
        self.mouse("mousePressed", x, y, button, held)
        self.mouse("mouseReleased", x, y, button, 0)

    def drag(self, start, end, steps=5):
        """The left button pressed at start, moved to end in steps, let go."""
        self.mouse("mouseMoved", *start)
        self.mouse("mousePressed", *start, "left", 1)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i / steps
            y = start[1] + (end[1] - start[1]) * i / steps
            self.mouse("mouseMoved", x, y, "left", 1)
        self.mouse("mouseReleased", *end, "left", 0)

    def console_messages(self):
        """Texts the page has logged so far."""
        texts = []
        for event in self.browser.events:
            if event.get("sessionId") == self.session and \
                    event.get("method") == "Runtime.consoleAPICalled":
                texts.append(" ".join(str(a.get("value", "")) for a in event["params"]["args"]))
        return texts

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
