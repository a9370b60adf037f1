"""A pointer and a keyboard for a wlroots compositor that act as a mouse and a keyboard do.

The client speaks the Wayland wire protocol over the compositor's socket and
asks for a zwlr_virtual_pointer_v1 or a zwp_virtual_keyboard_v1: the compositor
then treats it as one more input device of the seat, so its motion, buttons and
keys go the way a real device's do (focus, implicit grabs, drags between
clients), which a compositor's own cursor commands cannot hold through a drag.
The keyboard stays on the seat between key presses, as a real one does: one
that comes and goes makes the focused window lose its focus each time.
"""

import array
import os
import socket
import tempfile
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
MANAGER_CREATE_VIRTUAL_KEYBOARD = 0
KEYBOARD_KEYMAP, KEYBOARD_KEY, KEYBOARD_MODIFIERS = 0, 1, 2
KEYMAP_FORMAT_XKB_V1 = 1

# The US layout as the system's XKB data has it, and the keys the tests press:
# linux/input-event-codes.h's codes, and the modifiers' bits in that keymap.
KEYMAP = b"""xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""
KEYS = {"Tab": 15, "Return": 28, "v": 47, "Home": 102, "Up": 103, "End": 107, "Down": 108, "Insert": 110}
MODIFIERS = {"shift": 1, "ctrl": 4, "alt": 8}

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


class SeatDevice:
    """A client of the compositor that adds one input device to its seat."""

    manager_interface = None

    def __init__(self, socket_path):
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
        for needed in ("wl_seat", self.manager_interface):
            if needed not in globals_:
                raise RuntimeError("the compositor offers no " + needed)
        seat = self.bind(registry, "wl_seat", globals_["wl_seat"][0])
        manager = self.bind(registry, self.manager_interface, globals_[self.manager_interface][0])
        self.device = self.new_id()
        self.send(manager, 0, uint(seat) + uint(self.device))
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def bind(self, registry, interface, name):
        object_id = self.new_id()
        self.send(registry, REGISTRY_BIND, uint(name) + string(interface) + uint(1) + uint(object_id))
        return object_id

    def send(self, object_id, opcode, arguments=b"", fds=()):
        message = struct.pack("=II", object_id, (8 + len(arguments)) << 16 | opcode) + arguments
        if fds:
            self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.socket.sendall(message)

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

    def close(self):
        self.socket.close()


def milliseconds():
    return uint(int(time.monotonic() * 1000) & 0xFFFFFFFF)


class VirtualPointer(SeatDevice):
    """A pointer device on the compositor's seat, driven in its layout's logical pixels."""

    manager_interface = "zwlr_virtual_pointer_manager_v1"

    def __init__(self, socket_path, width, height):
        self.width, self.height = width, height
        super().__init__(socket_path)

    def event(self, opcode, arguments):
        self.send(self.device, opcode, milliseconds() + arguments)
        self.send(self.device, POINTER_FRAME)
        self.roundtrip()

    def move_to(self, x, y):
        self.event(POINTER_MOTION_ABSOLUTE, uint(x) + uint(y) + uint(self.width) + uint(self.height))

    def button(self, state):
        self.event(POINTER_BUTTON, uint(BUTTON_LEFT) + uint(state))


class VirtualKeyboard(SeatDevice):
    """A keyboard device on the compositor's seat with the US layout."""

    manager_interface = "zwp_virtual_keyboard_manager_v1"

    def __init__(self, socket_path):
        super().__init__(socket_path)
        with tempfile.TemporaryFile() as keymap:
            keymap.write(KEYMAP + b"\0")
            keymap.flush()
            self.send(self.device, KEYBOARD_KEYMAP, uint(KEYMAP_FORMAT_XKB_V1) + uint(len(KEYMAP) + 1),
                      fds=[keymap.fileno()])
            self.roundtrip()

    def press(self, keys):
        """Presses and releases keys such as "ctrl+Home": the modifiers held around the last key."""
        *modifiers, key = keys.split("+")
        held = sum(MODIFIERS[m] for m in modifiers)
        for state, mask in ((PRESSED, held), (RELEASED, 0)):
            if state == PRESSED:
                self.send(self.device, KEYBOARD_MODIFIERS, uint(mask) + uint(0) * 3)
            self.send(self.device, KEYBOARD_KEY, milliseconds() + uint(KEYS[key]) + uint(state))
            if state == RELEASED:
                self.send(self.device, KEYBOARD_MODIFIERS, uint(mask) + uint(0) * 3)
            self.roundtrip()
            time.sleep(0.05)


def socket_path(environment):
    return os.path.join(environment["XDG_RUNTIME_DIR"], environment["WAYLAND_DISPLAY"])
