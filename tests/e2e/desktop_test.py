#!/usr/bin/python3
"""Drives the real program on a desktop of its own, as a user at a Linux desktop would.

Small GTK windows (another toolkit, in processes of their own) are the drag
sources: the real pointer drags file URLs from them onto the program's window,
the display server carries them over (XDND on X11, wl_data_device on
Wayland), and the window's text is read back through the accessibility bus
(AT-SPI) the way a screen reader reads it.

    desktop_test.py x11|wayland SCALE LOCALE PERNORA SCREENSHOT.png

On X11 the program runs on Xvfb under openbox, moved by xdotool, and SCALE 2
restarts it at 192 dpi. On Wayland it runs natively on sway's headless backend
with the output at SCALE, the pointer is a virtual one of the compositor's
seat, and the same run through XWayland is reported without failing on it.
As root, the session and the programs run as an unprivileged user.
"""

import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

import session as sessions
import virtual_pointer
from session import wait_for

# Shift_JIS, UTF-8 and EUC-JP text with a Windows line end, a short UTF-8 message that
# uchardet takes for TIS-620 and UTF-16 without a byte-order mark, Shift_JIS that it takes
# for Polish (kanji alone) and for Greek (half-width katakana), and what each must become.
SAMPLES = {
    "議事録.txt": (b"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\r\n" * 8,
                 "日本語のテキストです。\r\n" * 8),
    "メモ 2024.txt": ("すでにUTF-8のメモです。\n".encode() * 8, "すでにUTF-8のメモです。\n" * 8),
    "住所録.csv": (b"\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa4\xc7\xa4\xb9\xa1\xa3\n" * 8,
                "日本語のテキストです。\n" * 8),
    "設定.txt": ("Caps Lock が ON です".encode(), "Caps Lock が ON です"),
    "予定.txt": ("メモ: 会議は 10:00 から\r\n".encode("utf-16-le"), "メモ: 会議は 10:00 から\r\n"),
    "重要.txt": (b"\x8f\x64\x97\x76", "重要"),
    "振込.txt": (b"0001\xd4\xcf\xc0\xde \xc0\xdb\xb3      0312345678\r\n"
               b"0002\xbd\xbd\xde\xb7 \xca\xc5\xba      0456789012\r\n",
               "0001ﾔﾏﾀﾞ ﾀﾛｳ      0312345678\r\n0002ｽｽﾞｷ ﾊﾅｺ      0456789012\r\n"),
}

# glibc's text for EACCES in each locale the test runs under.
PERMISSION_DENIED = {"C.UTF-8": "Permission denied", "ja_JP.UTF-8": "許可がありません"}

# A drag entering the program's window, as its protocol log records it
# (libwayland 1.23 writes the queue's name between the time and the event).
DRAG_ENTER = r"wl_data_device[@#]\d+\.enter\("

# Where the drag sources stand, right of the program's window at (40, 40).
SOURCES = {"drag-source-text": (620, 30), "drag-source-1": (620, 210), "drag-source-2": (620, 390),
           "drag-source-read-only": (620, 570)}

UNPRIVILEGED_USER = "nobody"


def run_drag_source(title, x, y, uris):
    """The drag source: a GTK window offering file URIs, or only plain text when its title says so."""
    import gi
    # Gdk is imported first, and would be GTK 4's where its bindings are installed too.
    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk

    text_only = title.endswith("text")
    window = Gtk.Window(title=title)
    window.set_default_size(160, 120)
    window.move(x, y)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="TEXT" if text_only else "FILES"))
    targets = Gtk.TargetList.new([])
    if text_only:
        targets.add_text_targets(0)
    else:
        targets.add_uri_targets(0)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_set_target_list(targets)

    def give(_widget, _context, data, _info, _time):
        if text_only:
            data.set_text("\n".join(uris), -1)
        else:
            data.set_uris(uris)

    area.connect("drag-data-get", give)
    # The test waits on these lines: no drag starts before the window is on
    # the screen, nor before the last has ended.
    log = open(os.environ["PERNORA_DRAG_LOG"], "a", buffering=1)
    window.connect("map-event", lambda *_: log.write("ready " + title + "\n"))
    area.connect("drag-begin", lambda *_: log.write("begin " + title + "\n"))
    area.connect("drag-end", lambda *_: log.write("end " + title + "\n"))
    window.add(area)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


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


def png_size(path):
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def click(desk, x, y):
    desk.move_to(x, y)
    time.sleep(0.2)
    desk.button(True)
    time.sleep(0.1)
    desk.button(False)


def drag_events(session):
    """What the drag sources have reported so far: "ready TITLE", "begin TITLE" and "end TITLE" lines."""
    with open(drag_log(session), errors="replace") as f:
        return f.read().splitlines()


def drag(desk, source, x, y, native=True):
    """Presses on the source window, moves the real pointer in steps and releases at (x, y).

    Each step waits for what a hand would see: the drag picked up, the window
    under it answering, the drag over. On a busy machine a press can reach the
    compositor before the source's window is ready for it; then nothing was
    picked up, nothing reached the program, and the hand tries again. The
    answer and the end are waited for only over a native window (native):
    a drop into XWayland can leave the source's drag unended, and its
    program's side of the drag is not in the desk's record."""
    left, top, width, height = desk.rect(source)
    sx, sy = left + width // 2, top + height // 2
    for _ in range(3):
        seen = len(drag_events(desk.session))
        offers = desk.offers_seen()
        desk.move_to(sx, sy)
        time.sleep(0.3)
        desk.button(True)
        for i in range(1, 25):
            desk.move_to(sx + (x - sx) * i // 24, sy + (y - sy) * i // 24)
            time.sleep(0.05)
        try:
            wait_for("the drag from " + source + " to begin",
                     lambda: "begin " + source in drag_events(desk.session)[seen:], timeout=5)
            break
        except AssertionError:
            desk.button(False)
            time.sleep(1)
    else:
        raise AssertionError("a drag from %s never began in 3 tries" % source)
    # Hovering as a hand does gives the two programs time to agree on the drop.
    for dx in (2, -2, 2, -2, 0):
        desk.move_to(x + dx, y)
        time.sleep(0.2)
    if native:
        desk.wait_for_answer(offers)
    desk.button(False)
    if native:
        wait_for("the drag from " + source + " to end",
                 lambda: "end " + source in drag_events(desk.session)[seen:])


class Screen:
    """The program as the accessibility bus shows it."""

    def __init__(self):
        import pyatspi
        self.atspi = pyatspi
        self.app = wait_for("pernora on the accessibility bus", self.find_app)

    @staticmethod
    def catch_up():
        """Takes in the accessibility bus's news of windows and programs come
        and gone, which the test, having no main loop of its own, hears only so."""
        from gi.repository import GLib
        while GLib.MainContext.default().iteration(False):
            pass

    def find_app(self):
        self.catch_up()
        desktop = self.atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "pernora":
                return app
        return None

    def all(self, role, under=None):
        found = []

        def walk(node):
            if node is None:
                return
            if node.getRole() == role:
                found.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i))

        walk(under or self.app)
        return found

    def window(self):
        return self.app.getChildAtIndex(0)

    def extents(self, node):
        return node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)

    def areas(self):
        """The path list and the log, top to bottom."""
        return sorted(self.all(self.atspi.ROLE_TEXT), key=lambda a: self.extents(a).y)

    def texts(self):
        texts = []
        for area in self.areas():
            text = area.queryText()
            texts.append(text.getText(0, text.characterCount))
        return texts

    def on_desk(self, desk, title, window, node):
        """The centre of node where the pointer must go: its offset from its
        window, from where the desk has that window."""
        w, e = self.extents(window), self.extents(node)
        left, top = desk.origin(title, w)
        return left + e.x - w.x + e.width // 2, top + e.y - w.y + e.height // 2

    def dialog(self, title):
        def shown():
            self.catch_up()
            return next((w for w in self.app if w is not None and w.name == title), None)

        return wait_for("the %s box on the accessibility bus" % title, shown)

    def buttons(self, under):
        return self.all(self.atspi.ROLE_PUSH_BUTTON, under)

    def button(self, name):
        return next(b for b in self.buttons(self.window()) if b.name == name)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message)


def write_samples(folder):
    for name, (data, _) in SAMPLES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return [os.path.join(folder, name) for name in SAMPLES]


def read_only_sample(home):
    """A file in a folder the user cannot write to, so its copy cannot be made."""
    folder = os.path.join(home, "読み取り専用")
    os.makedirs(folder)
    path = os.path.join(folder, "報告.txt")
    with open(path, "w") as f:
        f.write("報告\n")
    os.chmod(folder, 0o555)
    return path


def uris_of(paths):
    return ["file://" + urllib.parse.quote(p) for p in paths]


def drag_log(session):
    return os.path.join(session.runtime_dir, "drags.log")


def start_sources(session, desk, uri_lists):
    me = [sys.executable, os.path.abspath(__file__), "--source"]
    # The sources stay off the accessibility bus: GTK's bridge to it waits on
    # the bus at start, and a source that waits takes no press.
    env = dict(session.env, GDK_BACKEND="x11" if session.platform == "xcb" else "wayland",
               PERNORA_DRAG_LOG=drag_log(session), NO_AT_BRIDGE="1")
    open(drag_log(session), "a").close()
    for title, uris in uri_lists.items():
        x, y = SOURCES[title]
        session.start(me + [title, str(x), str(y)] + uris, env=env)
    for title, (x, y) in SOURCES.items():
        desk.window(title)
        wait_for(title + " to be shown", lambda: "ready " + title in drag_events(session))
        if desk.rect(title)[:2] != (x, y):
            desk.place(title, x, y)


def check_fixed_size(desk, scale):
    check(desk.rect("ペルノラ")[2:] == (500, 350), "the window is 500x350 logical pixels at scale %d" % scale)
    desk.resize("ペルノラ", 800, 600)
    # A resize that is obeyed takes effect within this; one refused never does.
    time.sleep(1)
    check(desk.rect("ペルノラ")[2:] == (500, 350), "the window keeps its size when asked to resize")
    # sway grows its frame around the window all the same; asked back, it fits the window again.
    desk.resize("ペルノラ", 500, 350)


def convert_and_close(desk, screen):
    click(desk, *screen.on_desk(desk, "ペルノラ", screen.window(), screen.button("UTF-8に変換して保存")))
    desk.window("完了")
    _, log = screen.texts()
    desk.close_box("完了", screen)
    wait_for("the 完了 box to close", lambda: not desk.is_shown("完了"))
    return log


def scenario(session, desk, pernora, home, screenshot, locale):
    """Drops files as a user would, converts them and checks what the window and the folder show."""
    folder = os.path.join(home, "書類")
    os.makedirs(folder)
    paths = write_samples(folder)
    unwritable = read_only_sample(home)

    program = desk.start_program(pernora, folder)
    desk.window("ペルノラ")
    check_fixed_size(desk, session.scale)
    desk.check_platform()
    desk.place("ペルノラ", 40, 40)
    start_sources(session, desk, {"drag-source-text": uris_of(paths), "drag-source-1": uris_of(paths[:2]),
                                  "drag-source-2": uris_of(paths[2:]),
                                  "drag-source-read-only": uris_of([unwritable])})
    screen = Screen()
    paths_area, log_area = screen.areas()

    def centre(node):
        return screen.on_desk(desk, "ペルノラ", screen.window(), node)

    drag(desk, "drag-source-text", *centre(paths_area))
    drag(desk, "drag-source-1", *centre(paths_area))
    listed, log = wait_for("the first drop", lambda: all(screen.texts()) and screen.texts())
    check(listed == "\n".join(paths[:2]), "two files dragged onto the path list are listed")
    check(log == "\n".join("ドロップ: " + p for p in paths[:2]),
          "each dropped file is logged, and the plain-text drag before them added nothing")

    drag(desk, "drag-source-2", *centre(log_area))
    listed, _ = wait_for("the second drop", lambda: screen.texts()[0].count("\n") == len(paths) - 1 and screen.texts())
    check(listed == "\n".join(paths), "the files dragged onto the log join the list")

    log = convert_and_close(desk, screen)
    converted = [line for line in log.split("\n") if line.startswith("変換: ")]
    check(len(converted) == len(paths), "each listed file is converted and logged, by a click on the button")
    check(True, "the 完了 box closes")
    desk.save_picture(desk.rect("ペルノラ"), screenshot)
    print("ok - screenshot saved to", screenshot)

    for name, (data, text) in SAMPLES.items():
        with open(os.path.join(folder, "変換後-" + name), "rb") as f:
            check(f.read() == text.encode(), "変換後-" + name + " holds the text as UTF-8")
        with open(os.path.join(folder, name), "rb") as f:
            check(f.read() == data, name + " is untouched")

    drag(desk, "drag-source-read-only", *centre(paths_area))
    wait_for("the read-only folder's file to be listed", lambda: unwritable in screen.texts()[0])
    log = convert_and_close(desk, screen)
    error = "エラー: %s -> [Errno 13] %s: '" % (unwritable, PERMISSION_DENIED[locale])
    check(any(line.startswith(error) for line in log.split("\n")),
          "a copy that cannot be made is logged with the reason in the user's language: " + error + "…'")
    check_accessible_names(screen)
    check_keyboard(desk, screen, folder)
    check_window_coordinates(screen)
    left, top, _, _ = desk.rect("ペルノラ")
    places = {name: (x - left, y - top) for name, (x, y) in
              (("list", centre(paths_area)), ("button", centre(screen.button("UTF-8に変換して保存"))))}
    return program, places


def check_accessible_names(screen):
    for area, (name, what) in zip(screen.areas(), [("ファイル一覧", "the path list"), ("ログ", "the log")]):
        check(area.name == name and area.description, "%s is named %s for a screen reader, with a description"
              % (what, name))
    check(screen.window().getRole() != screen.atspi.ROLE_FILLER, "the window is not exposed as a filler")


# Qt's bridge shifts these positions; the program answers them in front of the
# bridge, which it finds by the bridge's private connection name and path.
BRIDGE_HINT = (" (if every object is off, the program no longer finds Qt's AT-SPI bridge on the connection"
               " \"a11y\" at /org/a11y/atspi/accessible: see src/atspibridge.cpp)")


def check_window_coordinates(screen):
    """Magnifiers and Orca's mouse review place objects within their window;
    on Wayland those are the only positions there are."""
    window = screen.window()
    w = screen.extents(window)
    for node in [window] + screen.areas() + screen.buttons(window):
        e = screen.extents(node)
        r = node.queryComponent().getExtents(screen.atspi.WINDOW_COORDS)
        check((r.x, r.y, r.width, r.height) == (e.x - w.x, e.y - w.y, e.width, e.height),
              "%s lies at (%d, %d, %d, %d) within the window, where it is on the desk (%d, %d, %d, %d)%s"
              % (node.name or node.getRoleName(), r.x, r.y, r.width, r.height, e.x - w.x, e.y - w.y, e.width,
                 e.height, BRIDGE_HINT))


def focus_by_tab(desk, screen, node, what):
    for _ in range(6):
        if node.getState().contains(screen.atspi.STATE_FOCUSED):
            return
        desk.key("Tab")
        time.sleep(0.3)
    check(False, "Tab reaches " + what)


def line_at_caret(area):
    import pyatspi
    text = area.queryText()
    line, _, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
    return line.rstrip("\n")


def check_caret_steps(desk, screen, area, what):
    """From the top, Down steps the caret a line at a time, as a screen reader
    follows it; the line at the caret is the whole line the area holds."""
    lines = area.queryText().getText(0, -1).split("\n")
    focus_by_tab(desk, screen, area, what)
    desk.key("ctrl+Home")
    for i, line in enumerate(lines[:3]):
        if i:
            desk.key("Down")
        got = wait_for("the caret on line %d of %s" % (i + 1, what),
                       lambda: line_at_caret(area) == line and line, timeout=5)
        check(got == line, "Down brings the caret to line %d of %s: %s" % (i + 1, what, line))
    desk.key("ctrl+End")
    wait_for("the caret at the end of " + what, lambda: line_at_caret(area) == lines[-1], timeout=5)
    check(True, "Ctrl+End brings the caret to the last line of %s, read whole: %s" % (what, lines[-1]))


def check_keyboard(desk, screen, folder):
    """What a user without a pointer does: steps through both areas, presses
    the button with Return, and adds files by pasting what a file manager copied."""
    paths_area, log_area = screen.areas()
    desk.focus("ペルノラ")
    check_caret_steps(desk, screen, paths_area, "the path list")
    check_caret_steps(desk, screen, log_area, "the log")
    check(log_area.queryText().getText(0, -1).split("\n")[-1].startswith("エラー: "),
          "the last log line, wrapped on screen, is read as one line")

    button = screen.button("UTF-8に変換して保存")
    check(bool(button.description), "the button has a description for a screen reader: " + button.description)
    lines_before = screen.texts()[1].count("\n")
    focus_by_tab(desk, screen, button, "the button")
    desk.key("Return")
    desk.window("完了")
    desk.close_box("完了", screen)
    wait_for("the 完了 box to close", lambda: not desk.is_shown("完了"))
    check(screen.texts()[1].count("\n") > lines_before, "Return on the focused button converts the listed files")

    pasted = []
    for name, form, data in (("貼り付け.txt", "text/uri-list", "https://example.com/a.txt\r\n{uri}\r\n"),
                             ("貼り付け 2.txt", "x-special/gnome-copied-files", "copy\n{uri}")):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("貼り付け\n")
        pasted.append(path)
        desk.copy(form, data.format(uri=uris_of([path])[0]).encode())
        desk.focus("ペルノラ")
        desk.key("ctrl+v")
        listed, log = wait_for("the pasted file " + name, lambda: path in screen.texts()[0] and screen.texts())
        check(listed.split("\n")[-1] == path and log.split("\n")[-1] == "ドロップ: " + path,
              "a file copied as %s and pasted with Ctrl+V is listed and logged as a dropped one" % form)
    check(not any("example.com" in t for t in screen.texts()), "a pasted web link is not listed nor logged")


def run_x11(pernora, home, screenshot, scale, locale):
    with sessions.X11Session({"LANG": locale, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as session:
        os.environ.update(session.env)
        desk = X11Desk(session)
        program, _ = scenario(session, desk, pernora, home, screenshot, locale)
        if scale == 2:
            # On a screen of twice the density the window keeps its size in logical pixels.
            program.terminate()
            program.wait(10)
            subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", text=True, check=True, env=session.env)
            session.start([pernora], cwd=home)
            desk.window("ペルノラ")
            size = desk.rect("ペルノラ")[2:]
            check(size == (1000, 700), "at 192 dpi the window is 1000x700 device pixels (%dx%d)" % size)


def report_xwayland(session, desk, pernora, folder, places):
    """How the program fares through XWayland in the same compositor, as on
    GNOME, where Qt 5 programs use X11 unless told otherwise. Reported only:
    that part is the compositor's, not the program's. Qt does not always reach
    the accessibility bus there, so the pointer goes where the native window
    had the list and the button, and the folder shows whether the drop came."""
    def note(text):
        print("note - XWayland at scale %d: %s" % (session.scale, text))

    try:
        env = dict(session.env, QT_QPA_PLATFORM="xcb", DISPLAY=session.xwayland_display())
        session.start([pernora], env=env, cwd=folder)
        view = wait_for("the window through XWayland",
                        lambda: next((v for v in session.views() if v.get("shell") == "xwayland"), None))
        note("the window is an X11 window (shell %s), %dx%d" % (view["shell"], *desk.rect("ペルノラ")[2:]))
        desk.resize("ペルノラ", 800, 600)
        time.sleep(1)
        frame = desk.window("ペルノラ")["rect"]
        note("asked to resize to 800x600, the window is %dx%d in a frame of %dx%d"
             % (*desk.rect("ペルノラ")[2:], frame["width"], frame["height"]))
        desk.resize("ペルノラ", 500, 350)
        desk.place("ペルノラ", 40, 40)
        left, top, _, _ = desk.rect("ペルノラ")
        drag(desk, "drag-source-1", left + places["list"][0], top + places["list"][1], native=False)
        copies = len(os.listdir(folder))
        for clicks in (1, 2):
            click(desk, left + places["button"][0], top + places["button"][1])
            try:
                box = wait_for("a box through XWayland", lambda: next(
                    (title for title in ("完了", "情報") if desk.is_shown(title)), None), timeout=10)
                break
            except AssertionError:
                box = None
        made = len(os.listdir(folder)) - copies
        if box is None:
            note("after a drag from a native Wayland window, %d clicks on the button opened no box: "
                 "the pointer did not reach the window" % clicks)
        else:
            note("after a drag from a native Wayland window, click %d on the button opened the %s box, %d copies "
                 "made: the drop %s" % (clicks, box, made, "arrived" if made else "did not arrive"))
    except Exception as e:  # noqa: BLE001 - nothing here may fail the test
        note("could not be tried to the end: %s" % e)


def run_wayland(pernora, home, screenshot, scale, locale):
    try:
        session = sessions.WaylandSession(scale, environment={"LANG": locale, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    except sessions.SessionUnavailable as e:
        print("SKIP: the Wayland compositor cannot start here:", e)
        return 77
    with session:
        os.environ.update(session.env)
        desk = WaylandDesk(session)
        program, places = scenario(session, desk, pernora, home, screenshot, locale)
        program.terminate()
        program.wait(10)
        report_xwayland(session, desk, pernora, os.path.join(home, "書類"), places)
        check(png_size(screenshot) == (500 * scale, 350 * scale),
              "the screenshot is %dx%d pixels" % (500 * scale, 350 * scale))
    return 0


def main(platform, scale, locale, pernora, screenshot):
    home = os.environ.get("PERNORA_E2E_HOME")
    scratch = None
    if not home:
        scratch = tempfile.mkdtemp(prefix="pernora-e2e-")
        home = os.path.join(scratch, "user")
    try:
        if platform == "x11":
            run_x11(pernora, home, screenshot, scale, locale)
            return 0
        return run_wayland(pernora, home, screenshot, scale, locale)
    finally:
        if scratch:
            for folder, _, _ in os.walk(scratch):
                os.chmod(folder, 0o755)
            shutil.rmtree(scratch, ignore_errors=True)


def main_as_root(argv):
    """Runs the test as an unprivileged user, as a desktop's user is: sway refuses
    to run as root, and root could write into a read-only folder.

    The program and the test run from copies, as the checkout may be in a
    folder only root can enter. Where it can, the test runs in a mount
    namespace of its own, whose /home is an empty tmpfs that nothing outside
    sees and that goes with the test, so the folder reads /home/user/書類."""
    pernora, screenshot = argv[3], argv[4]
    user = pwd.getpwnam(UNPRIVILEGED_USER)
    owner = "%d:%d" % (user.pw_uid, user.pw_gid)
    stage = tempfile.mkdtemp(prefix="pernora-e2e-")
    try:
        os.chmod(stage, 0o755)
        here = os.path.dirname(os.path.abspath(__file__))
        for name in os.listdir(here):
            if name.endswith(".py"):
                shutil.copy(os.path.join(here, name), stage)
        shutil.copy(pernora, stage)
        out = os.path.join(stage, "out")
        os.mkdir(out)
        os.chown(out, user.pw_uid, user.pw_gid)
        shown = os.path.join(out, os.path.basename(screenshot))
        unshare = ["unshare", "--mount", "--propagation", "private"]
        mount_home = "mount -t tmpfs -o size=16m tmpfs /home"
        if shutil.which("unshare") and subprocess.run(unshare + mount_home.split(), capture_output=True).returncode == 0:
            home = "/home/user"
            prepare = unshare + ["sh", "-c", '%s && mkdir %s && chown %s %s && exec "$@"'
                                 % (mount_home, home, owner, home), "sh"]
        else:
            home = os.path.join(stage, "user")
            os.mkdir(home)
            os.chown(home, user.pw_uid, user.pw_gid)
            prepare = []
        as_user = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups",
                   "env", "HOME=" + home, "USER=" + user.pw_name, "LOGNAME=" + user.pw_name,
                   "PERNORA_E2E_HOME=" + home, sys.executable, os.path.join(stage, "desktop_test.py"), *argv[:3],
                   os.path.join(stage, os.path.basename(pernora)), shown]
        status = subprocess.run(prepare + as_user, cwd=stage).returncode
        if os.path.exists(shown):
            shutil.copy(shown, screenshot)
        return status
    finally:
        shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--source":
        run_drag_source(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
    elif os.geteuid() == 0:
        sys.exit(main_as_root(sys.argv[1:]))
    else:
        sys.exit(main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]))
