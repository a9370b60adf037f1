#!/usr/bin/python3
"""Drives the real program on a virtual X display, as a user at a Linux desktop would.

A small GTK window (another toolkit, in a process of its own) is the drag
source: xdotool moves the real pointer to drag file URLs from it onto the
program's window, XDND carries them over, and the window's text is read back
through the accessibility bus (AT-SPI) the way a screen reader reads it.

    desktop_test.py PERNORA SCREENSHOT.png
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

# Shift_JIS, UTF-8 and EUC-JP text with a Windows line end, and what each must become.
SAMPLES = {
    "議事録.txt": (b"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\r\n" * 8,
                 "日本語のテキストです。\r\n" * 8),
    "メモ 2024.txt": ("すでにUTF-8のメモです。\n".encode() * 8, "すでにUTF-8のメモです。\n" * 8),
    "住所録.csv": (b"\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa4\xc7\xa4\xb9\xa1\xa3\n" * 8,
                "日本語のテキストです。\n" * 8),
}


def run_drag_source(title, x, y, uris):
    """The drag source: a GTK window offering file URIs, or only plain text when its title says so."""
    import gi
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
    window.add(area)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


class Desktop:
    """Xvfb, a session bus with the accessibility bus, and openbox."""

    def __init__(self):
        self.processes = []
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            display += chunk
        os.close(read_end)
        self.env = dict(os.environ, DISPLAY=":" + display.decode().strip(), LANG="C.UTF-8",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        os.environ.update(self.env)
        self.start(["openbox"])
        time.sleep(1)

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=getattr(self, "env", None), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        os.kill(self.bus_pid, signal.SIGTERM)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.strip()


def wait_for(what, probe, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def window_named(name):
    return wait_for("window " + name, lambda: xdotool("search", "--onlyvisible", "--name", "^" + name + "$").split()[:1])[0]


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values


def drag(source, x, y):
    """Presses on the source window, moves the real pointer in steps and releases at (x, y)."""
    g = geometry(source)
    sx, sy = g["X"] + g["WIDTH"] // 2, g["Y"] + g["HEIGHT"] // 2
    xdotool("mousemove", sx, sy)
    time.sleep(0.3)
    xdotool("mousedown", 1)
    for i in range(1, 25):
        xdotool("mousemove", sx + (x - sx) * i // 24, sy + (y - sy) * i // 24)
        time.sleep(0.05)
    time.sleep(0.5)
    xdotool("mouseup", 1)
    time.sleep(1)


class Screen:
    """The program as the accessibility bus shows it."""

    def __init__(self):
        import pyatspi
        self.atspi = pyatspi
        self.app = wait_for("pernora on the accessibility bus", self.find_app)

    def find_app(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "pernora":
                return app
        return None

    def all(self, role):
        found = []

        def walk(node):
            if node is None:
                return
            if node.getRole() == role:
                found.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i))

        walk(self.app)
        return found

    def areas(self):
        """The path list and the log, top to bottom."""
        areas = self.all(self.atspi.ROLE_TEXT)
        areas.sort(key=lambda a: a.queryComponent().getExtents(self.atspi.DESKTOP_COORDS).y)
        return areas

    def texts(self):
        texts = []
        for area in self.areas():
            text = area.queryText()
            texts.append(text.getText(0, text.characterCount))
        return texts

    def centre_of(self, node):
        e = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return e.x + e.width // 2, e.y + e.height // 2

    def save_picture(self, path):
        """Saves what the program's window shows as a PNG."""
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        frame = self.app.getChildAtIndex(0)
        e = frame.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        pixbuf = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), e.x, e.y, e.width, e.height)
        pixbuf.savev(path, "png", [], [])
        print("ok - screenshot saved to", path)

    def button(self, name):
        return next(b for b in self.all(self.atspi.ROLE_PUSH_BUTTON) if b.name == name)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message)


def home_like_folder():
    """A folder the screenshot shows as a user's own, /home/user/書類, and the
    temporary directory to remove afterwards, if any.

    As root the test runs in a mount namespace of its own, where /home is an
    empty tmpfs that nothing outside sees and that goes with the test;
    otherwise the folder is made in a temporary directory."""
    unshare = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() == 0 and os.environ.get("PERNORA_E2E_NAMESPACE") != "1" and shutil.which("unshare") \
            and subprocess.run(unshare + ["mount", "-t", "tmpfs", "tmpfs", "/home"], capture_output=True).returncode == 0:
        os.environ["PERNORA_E2E_NAMESPACE"] = "1"
        os.execvp("unshare", unshare + [sys.executable, *sys.argv])
    if os.environ.get("PERNORA_E2E_NAMESPACE") == "1":
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "tmpfs", "/home"], check=True)
        base, scratch = "/home", None
    else:
        base = scratch = tempfile.mkdtemp(prefix="pernora-e2e-")
    folder = os.path.join(base, "user", "書類")
    os.makedirs(folder)
    return folder, scratch


def main():
    pernora, screenshot = sys.argv[1], sys.argv[2]
    folder, scratch = home_like_folder()
    desktop = Desktop()
    try:
        for name, (data, _) in SAMPLES.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        paths = [os.path.join(folder, name) for name in SAMPLES]
        uris = ["file://" + urllib.parse.quote(p) for p in paths]

        program = desktop.start([pernora], cwd=folder)
        window = window_named("ペルノラ")
        g = geometry(window)
        check((g["WIDTH"], g["HEIGHT"]) == (500, 350), "the window is 500x350")
        xdotool("windowsize", window, 800, 600)
        time.sleep(0.5)
        g = geometry(window)
        check((g["WIDTH"], g["HEIGHT"]) == (500, 350), "the window keeps its size when asked to resize")
        xdotool("windowmove", window, 40, 40)
        time.sleep(0.5)

        me = [sys.executable, os.path.abspath(__file__), "--source"]
        desktop.start(me + ["drag-source-1", "620", "60"] + uris[:2])
        desktop.start(me + ["drag-source-2", "620", "250"] + uris[2:])
        desktop.start(me + ["drag-source-text", "620", "440"] + uris)
        screen = Screen()
        paths_area, log_area = screen.areas()

        drag(window_named("drag-source-text"), *screen.centre_of(paths_area))
        check(screen.texts() == ["", ""], "a plain-text drag is refused: nothing listed, nothing logged")

        drag(window_named("drag-source-1"), *screen.centre_of(paths_area))
        listed, log = screen.texts()
        check(listed == "\n".join(paths[:2]), "two files dragged onto the path list are listed")
        check(log == "\n".join("ドロップ: " + p for p in paths[:2]), "each dropped file is logged")

        drag(window_named("drag-source-2"), *screen.centre_of(log_area))
        listed, log = screen.texts()
        check(listed == "\n".join(paths), "a file dragged onto the log joins the list")

        xdotool("mousemove", *screen.centre_of(screen.button("UTF-8に変換して保存")))
        xdotool("click", 1)
        box = window_named("完了")
        _, log = screen.texts()
        converted = [line for line in log.split("\n") if line.startswith("変換: ")]
        check(len(converted) == 3, "each listed file is converted and logged")

        xdotool("key", "--window", box, "Return")
        wait_for("the box to close", lambda: not xdotool("search", "--onlyvisible", "--name", "^完了$"))
        check(True, "the 完了 box closes with the keyboard")
        screen.save_picture(screenshot)

        for name, (data, text) in SAMPLES.items():
            with open(os.path.join(folder, "変換後-" + name), "rb") as f:
                check(f.read() == text.encode(), "変換後-" + name + " holds the text as UTF-8")
            with open(os.path.join(folder, name), "rb") as f:
                check(f.read() == data, name + " is untouched")

        # On a screen of twice the density the window keeps its size in logical pixels.
        program.terminate()
        program.wait(10)
        subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", text=True, check=True)
        desktop.start([pernora], cwd=folder)
        g = geometry(window_named("ペルノラ"))
        check((g["WIDTH"], g["HEIGHT"]) == (1000, 700), "at 192 dpi the window is 1000x700 device pixels")
    finally:
        desktop.close()
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--source":
        run_drag_source(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
    else:
        main()
