"""A pointer for a wlroots compositor that moves and clicks as a mouse does.

The client speaks the Wayland wire protocol over the compositor's socket and
asks for a zwlr_virtual_pointer_v1: the compositor then treats it as one more
input device of the seat, so its motion and buttons go the way a real mouse's
do (focus, implicit grabs, drags between clients), which a compositor's own
cursor commands cannot hold through a drag.
"""

import os
import socket
import struct
import time

# The opcodes are the requests' and events' places in their interface's definition.
DISPLAY_SYNC, DISPLAY_GET_REGISTRY = 0, 1
DISPLAY_ERROR = 0
REGISTRY_BIND = 0
REGISTRY_GLOBAL = 0
CALLBACK_DONE = 0
MANAGER_CREATE_VIRTUAL_POINTER = 0
POINTER_MOTION_ABSOLUTE, POINTER_BUTTON, POINTER_FRAME = 1, 2, 4

BUTTON_LEFT = 0x110  # BTN_LEFT of linux/input-event-codes.h
RELEASED, PRESSED = 0, 1  # wl_pointer.button_state


def uint(value):
    return struct.pack("=I", value)


def string(text):
    data = text.encode() + b"\0"
    return uint(len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(payload, offset):
    """The string at offset, and the offset after its padding."""
    (length,) = struct.unpack_from("=I", payload, offset)
    start = offset + 4
    return payload[start:start + length - 1].decode(), start + length + (-length % 4)


class VirtualPointer:
    """A pointer device on the compositor's seat, driven in its layout's logical pixels."""

    def __init__(self, socket_path, width, height):
        self.width, self.height = width, height
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(socket_path)
        self.received = b""
        self.next_id = 2  # 1 is the display itself
        registry = self.new_id()
        self.send(1, DISPLAY_GET_REGISTRY, uint(registry))
        globals_ = {}

        def note_global(object_id, opcode, payload):
            if object_id == registry and opcode == REGISTRY_GLOBAL:
                (name,) = struct.unpack_from("=I", payload)
                interface, offset = read_string(payload, 4)
                globals_[interface] = (name, struct.unpack_from("=I", payload, offset)[0])

        self.roundtrip(note_global)
        for needed in ("wl_seat", "zwlr_virtual_pointer_manager_v1"):
            if needed not in globals_:
                raise RuntimeError("the compositor offers no " + needed)
        seat = self.bind(registry, "wl_seat", globals_["wl_seat"][0])
        manager = self.bind(registry, "zwlr_virtual_pointer_manager_v1",
                            globals_["zwlr_virtual_pointer_manager_v1"][0])
        self.pointer = self.new_id()
        self.send(manager, MANAGER_CREATE_VIRTUAL_POINTER, uint(seat) + uint(self.pointer))
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def bind(self, registry, interface, name):
        object_id = self.new_id()
        self.send(registry, REGISTRY_BIND, uint(name) + string(interface) + uint(1) + uint(object_id))
        return object_id

    def send(self, object_id, opcode, arguments=b""):
        self.socket.sendall(struct.pack("=II", object_id, (8 + len(arguments)) << 16 | opcode) + arguments)

    def roundtrip(self, on_event=None):
        """Waits until the compositor has handled every request sent so far."""
        callback = self.new_id()
        self.send(1, DISPLAY_SYNC, uint(callback))
        while True:
            object_id, opcode, payload = self.read_event()
            if object_id == 1 and opcode == DISPLAY_ERROR:
                code = struct.unpack_from("=I", payload, 4)[0]
                raise RuntimeError("Wayland error %d: %s" % (code, read_string(payload, 8)[0]))
            if object_id == callback and opcode == CALLBACK_DONE:
                return
            if on_event:
                on_event(object_id, opcode, payload)

    def read_event(self):
        while True:
            if len(self.received) >= 8:
                object_id, size_opcode = struct.unpack_from("=II", self.received)
                size = size_opcode >> 16
                if len(self.received) >= size:
                    payload, self.received = self.received[8:size], self.received[size:]
                    return object_id, size_opcode & 0xFFFF, payload
            chunk = self.socket.recv(4096)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            self.received += chunk

    def event(self, opcode, arguments):
        milliseconds = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self.send(self.pointer, opcode, uint(milliseconds) + arguments)
        self.send(self.pointer, POINTER_FRAME)
        self.roundtrip()

    def move_to(self, x, y):
        self.event(POINTER_MOTION_ABSOLUTE, uint(x) + uint(y) + uint(self.width) + uint(self.height))

    def button(self, state):
        self.event(POINTER_BUTTON, uint(BUTTON_LEFT) + uint(state))

    def close(self):
        self.socket.close()


def socket_path(environment):
    return os.path.join(environment["XDG_RUNTIME_DIR"], environment["WAYLAND_DISPLAY"])
