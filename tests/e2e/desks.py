#!/usr/bin/python3
"""The desk the desktop test works at: the windows of a session, and a pointer
and a keyboard that act on them as a hand does; on X11 through xdotool, on
Wayland through sway's commands and virtual devices of its seat."""

import os
import re
import subprocess
import time

import virtual_pointer
from session import check, wait_for


# A drag entering the program's window, as its protocol log records it
# (libwayland 1.23 writes the queue's name between the time and the event).
DRAG_ENTER = r"wl_data_device[@#]\d+\.enter\("


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.strip()


class X11Desk:
    """Windows and the pointer of an X11 session, through xdotool."""

    def __init__(self, session):
        self.session = session

    def start_program(self, pernora, folder):
        return self.session.start([pernora], cwd=folder)

    def window(self, title):
        return wait_for("window " + title,
                        lambda: xdotool("search", "--onlyvisible", "--name", "^" + title + "$").split()[:1])[0]

    def is_shown(self, title):
        return bool(xdotool("search", "--onlyvisible", "--name", "^" + title + "$"))

    def rect(self, title):
        """Where the window's content is on the screen; xdotool's own answer
        counts the window manager's title bar twice."""
        import gi
        gi.require_version("Gdk", "3.0")
        gi.require_version("GdkX11", "3.0")
        from gi.repository import Gdk, GdkX11
        window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(self.window(title)))
        # GDK keeps a window it has seen, and a new program can get the same X
        # id: both calls here ask the X server afresh.
        _, x, y = window.get_origin()
        _, _, width, height = window.get_geometry()
        return x, y, width, height

    def origin(self, _title, extents):
        """AT-SPI places windows on the X11 screen itself, frame and all."""
        return extents.x, extents.y

    def resize(self, title, width, height):
        xdotool("windowsize", self.window(title), width, height)

    def place(self, title, x, y):
        xdotool("windowmove", self.window(title), x, y)

    def move_to(self, x, y):
        xdotool("mousemove", x, y)

    def button(self, pressed):
        xdotool("mousedown" if pressed else "mouseup", 1)

    def close_box(self, title, _screen):
        # A real key press, to the box with the focus: a key sent to a window
        # (XSendEvent) closes the box too, but leaves the program refusing the
        # next drop.
        xdotool("windowactivate", "--sync", self.window(title))
        xdotool("key", "Return")

    def check_platform(self):
        """Nothing to add on X11: the size checks say it all."""

    def offers_seen(self):
        return 0

    def wait_for_answer(self, _offers):
        """The program keeps no record of XDND messages; the hover's time is all there is."""

    def copy(self, form, data):
        """Puts data on the clipboard as a file manager's Ctrl+C does; xclip serves it until replaced."""
        subprocess.run(["xclip", "-selection", "clipboard", "-t", form, "-i"], input=data, env=self.session.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def focus(self, title):
        xdotool("windowactivate", "--sync", self.window(title))

    def key(self, keys):
        """A real key press, such as "ctrl+v", to the window with the focus."""
        xdotool("key", keys)

    def save_picture(self, rect, path):
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        pixbuf = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), *rect)
        pixbuf.savev(path, "png", [], [])


class WaylandDesk:
    """Windows of a sway session through its tree and commands, and a virtual pointer on its seat."""

    def __init__(self, session):
        self.session = session
        self.pointer = virtual_pointer.VirtualPointer(virtual_pointer.socket_path(session.env),
                                                      session.width, session.height)
        self.keyboard = virtual_pointer.VirtualKeyboard(virtual_pointer.socket_path(session.env))
        self.protocol_log = os.path.join(session.runtime_dir, "pernora-wayland.log")

    def start_program(self, pernora, folder):
        # The client's own record of what it sends shows the buffers it draws.
        env = dict(self.session.env, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        with open(self.protocol_log, "wb") as log:
            return self.session.start([pernora], env=env, cwd=folder, stderr=log)

    def view(self, title):
        return next((v for v in self.session.views() if v.get("name") == title and v.get("visible")), None)

    def window(self, title):
        return wait_for("window " + title, lambda: self.view(title))

    def is_shown(self, title):
        return self.view(title) is not None

    def rect(self, title):
        """Where the window's content starts, and the size the window itself gave its surface,
        which can be less than sway's frame around it."""
        view = self.window(title)
        outer, inner, own = view["rect"], view["window_rect"], view["geometry"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], own["width"], own["height"]

    def origin(self, title, _extents):
        """A Wayland client does not know where its window is, so AT-SPI places
        nodes within their window; the compositor knows."""
        return self.rect(title)[:2]

    def resize(self, title, width, height):
        self.session.command('[title="^%s$"] resize set %d %d' % (title, width, height))

    def place(self, title, x, y):
        self.window(title)
        self.session.command('[title="^%s$"] move position %d %d' % (title, x, y))

    def move_to(self, x, y):
        self.pointer.move_to(x, y)

    def button(self, pressed):
        self.pointer.button(virtual_pointer.PRESSED if pressed else virtual_pointer.RELEASED)

    def close_box(self, title, screen):
        box = screen.dialog(title)
        click(self, *screen.on_desk(self, title, box, screen.buttons(box)[0]))

    def copy(self, form, data):
        """Puts data on the clipboard as a file manager's Ctrl+C does; wl-copy serves it until replaced."""
        subprocess.run(["wl-copy", "--type", form], input=data, env=self.session.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def focus(self, title):
        self.window(title)
        self.session.command('[title="^%s$"] focus' % title)

    def key(self, keys):
        """A key press, such as "ctrl+v", from a virtual keyboard of the compositor's seat."""
        self.keyboard.press(keys)

    def save_picture(self, rect, path):
        x, y, width, height = rect
        with open(path, "wb") as f:
            subprocess.run(["grim", "-g", "%d,%d %dx%d" % (x, y, width, height), "-"],
                           env=self.session.env, stdout=f, check=True)

    def check_platform(self):
        views = self.session.views()
        check(any(v.get("app_id") == "pernora" and v.get("shell") == "xdg_shell" for v in views),
              "the window is a native xdg_shell window with app_id pernora")
        check(not any(v.get("shell") == "xwayland" for v in views) and "DISPLAY" not in self.session.env,
              "no X11 window and no DISPLAY: nothing goes through XWayland")
        scale = self.session.scale
        sizes, scales = self.buffers()
        check(sizes == {(500 * scale, 350 * scale)} and scales == {scale},
              "every buffer the window drew is %dx%d device pixels at buffer scale %d"
              % (500 * scale, 350 * scale, scale))

    def protocol(self):
        with open(self.protocol_log, errors="replace") as f:
            return f.read()

    def offers_seen(self):
        """How many drags have entered the program's window so far, by its protocol log."""
        return len(re.findall(DRAG_ENTER, self.protocol()))

    def wait_for_answer(self, offers):
        """Waits until a drag has entered the program's window since offers_seen() was offers, and
        the program has answered it; a drop it accepts also has its action agreed by the compositor.
        Only then does a release mean a drop, or a refusal, rather than a release too soon."""
        def answered():
            log = self.protocol()
            entries = list(re.finditer(DRAG_ENTER, log))
            if len(entries) <= offers:
                return False
            after = log[entries[-1].end():]
            # A refusal names no type: an empty one, or none at all.
            accepted = re.search(r'-> wl_data_offer[@#]\d+\.accept\(\d+, (nil|"[^"]*")\)', after)
            refused = accepted and accepted.group(1) in ("nil", '""')
            return accepted and (refused or re.search(r"wl_data_offer[@#]\d+\.action\([1-9]", after))
        wait_for("the program to answer the drag", answered)

    def buffers(self):
        """The sizes of the buffers the program created and the scales it set, from its protocol log."""
        log = self.protocol()
        # libwayland 1.21 writes an object as wl_buffer@29, 1.23 as wl_buffer#29.
        sizes = {(int(w), int(h)) for w, h in
                 re.findall(r"create_buffer\(new id wl_buffer[@#]\d+, \d+, (\d+), (\d+),", log)}
        scales = {int(s) for s in re.findall(r"set_buffer_scale\((\d+)\)", log)}
        return sizes, scales


def click(desk, x, y):
    desk.move_to(x, y)
    time.sleep(0.2)
    desk.button(True)
    time.sleep(0.1)
    desk.button(False)
