# SPDX-License-Identifier: MIT
"""A Wayland socket that misbehaves at once, for the start-up faults.

    with FakeCompositor(runtime_dir, mode) as name: ...   WAYLAND_DISPLAY=name

Modes: "error" sends a wl_display.error naming the client's registry (an
error of a protocol object), "display-error" one naming wl_display itself
(a core error: invalid method), "hangup"
closes the connection once the client has spoken, "no-globals" answers the
client's sync with no globals announced. It speaks just enough of the wire
format (little-endian words: object id, then size << 16 | opcode, then the
arguments) for that.
"""

import os
import socket
import struct
import threading

DISPLAY_ID = 1
DISPLAY_ERROR = 0
DISPLAY_SYNC = 0
CALLBACK_DONE = 0


def _message(object_id, opcode, payload):
    return struct.pack("<II", object_id, (8 + len(payload)) << 16 | opcode) + payload


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class FakeCompositor:
    def __init__(self, runtime_dir, mode, name="wayland-fake"):
        self.mode = mode
        self.name = name
        self.path = os.path.join(runtime_dir, name)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(1)
        self.server.settimeout(10)
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self.name

    def __exit__(self, *exc):
        self.server.close()
        self.thread.join(timeout=10)
        os.unlink(self.path)

    def _serve(self):
        try:
            client, _ = self.server.accept()
        except OSError:
            return
        with client:
            client.settimeout(10)
            data = b""
            while len(data) < 12:
                chunk = client.recv(4096)
                if not chunk:
                    return
                data += chunk
            if self.mode == "hangup":
                return
            if self.mode in ("error", "display-error"):
                # The first request is wl_display.get_registry(new id).
                target = struct.unpack("<I", data[8:12])[0] if self.mode == "error" else DISPLAY_ID
                code = 7 if self.mode == "error" else 1
                client.sendall(_message(DISPLAY_ID, DISPLAY_ERROR,
                                        struct.pack("<II", target, code) + _string("go away")))
                return
            # no-globals: answer every wl_display.sync, announce nothing.
            while True:
                while len(data) >= 8:
                    object_id, word = struct.unpack("<II", data[:8])
                    size, opcode = word >> 16, word & 0xFFFF
                    if len(data) < size:
                        break
                    if object_id == DISPLAY_ID and opcode == DISPLAY_SYNC:
                        (callback,) = struct.unpack("<I", data[8:12])
                        client.sendall(_message(callback, CALLBACK_DONE, struct.pack("<I", 1)))
                    data = data[size:]
                try:
                    chunk = client.recv(4096)
                except OSError:
                    return
                if not chunk:
                    return
                data += chunk
