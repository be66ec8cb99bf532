# SPDX-License-Identifier: MIT
"""Debian's firefox-esr, headless, driven over WebDriver BiDi.

Firefox() starts /usr/bin/firefox-esr on a private profile (also its home,
removed at the end) with its BiDi socket on a port the kernel chooses, which
it names on stderr. One browsing context; every call waits a bounded time.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import websocket  # Debian: python3-websocket

FIREFOX = os.environ.get("FIREFOX", "/usr/bin/firefox-esr")
START_WITHIN = 60  # seconds for firefox to open its BiDi port
LISTENING = "WebDriver BiDi listening on ws://"


class Firefox:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="quorvel-firefox-")
        env = dict(os.environ, HOME=self.profile, XDG_CONFIG_HOME=self.profile,
                   XDG_CACHE_HOME=self.profile, MOZ_HEADLESS="1")
        self.proc = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True, env=env)
        try:
            address = self._read_address()
            self.ws = websocket.create_connection(f"ws://{address}/session",
                                                  suppress_origin=True, timeout=30)
            self.next_id = 0
            self.send("session.new", {"capabilities": {}})
            self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        except BaseException:
            self._stop()
            raise

    def _read_address(self):
        found = []

        def read():
            # Firefox goes on writing to stderr: keep draining it.
            for line in self.proc.stderr:
                text = line.decode(errors="replace")
                if not found and LISTENING in text:
                    found.append(text.split(LISTENING, 1)[1].split()[0])
        threading.Thread(target=read, daemon=True).start()
        deadline = time.monotonic() + START_WITHIN
        while not found:
            if self.proc.poll() is not None:
                raise RuntimeError(f"firefox ended with status {self.proc.returncode}")
            if time.monotonic() > deadline:
                raise RuntimeError("firefox did not open its BiDi port")
            time.sleep(0.05)
        return found[0]

    def send(self, method, params=None, timeout=30):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if reply.get("type") == "error":
                    raise RuntimeError(f"{method}: {reply.get('error')}: {reply.get('message')}")
                return reply.get("result", {})
            if time.monotonic() > deadline:
                raise TimeoutError(method)

    def open(self, url, width, height):
        """Shows url in a viewport of width x height CSS pixels, once it has loaded."""
        self.send("browsingContext.setViewport",
                  {"context": self.context, "viewport": {"width": width, "height": height}})
        self.send("browsingContext.navigate",
                  {"context": self.context, "url": url, "wait": "complete"}, timeout=60)

    def eval(self, expression):
        """The JSON value of expression in the page (a string it built with JSON.stringify)."""
        result = self.send("script.evaluate",
                           {"expression": expression, "target": {"context": self.context},
                            "awaitPromise": False})
        if result.get("type") == "exception":
            raise RuntimeError(f"page exception: {result.get('exceptionDetails')}")
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def screenshot(self):
        """The viewport as firefox painted it, as PNG bytes."""
        shot = self.send("browsingContext.captureScreenshot", {"context": self.context})
        return base64.b64decode(shot["data"])

    def close(self):
        try:
            self.send("browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.ws.close()
        except Exception:
            pass
        self._stop()

    def _stop(self):
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)  # its own process group only
            self.proc.wait()
        if self.proc.stderr is not None:
            self.proc.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)
