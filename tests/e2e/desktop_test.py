#!/usr/bin/python3
"""Drives the real program on a desktop of its own, as a user at a Linux desktop would.

Small GTK windows (another toolkit, in processes of their own: dragsources.py)
are the drag sources: the real pointer (desks.py) drags file URLs from them
onto the program's window, the display server carries them over (XDND on X11,
wl_data_device on Wayland), and the window's text is read back through the
accessibility bus (AT-SPI: screen.py) the way a screen reader reads it.

    desktop_test.py x11|wayland SCALE LOCALE PERNORA SCREENSHOT.png

On X11 the program runs on Xvfb under openbox, moved by xdotool, and SCALE 2
restarts it at 192 dpi. On Wayland it runs natively on sway's headless backend
with the output at SCALE, the pointer is a virtual one of the compositor's
seat, and the same run through XWayland is reported without failing on it.
As root, the session and the programs run as an unprivileged user.
"""

import os
import pwd
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import session as sessions
from desks import WaylandDesk, X11Desk, click
from dragsources import drag, start_sources, uris_of
from screen import Screen
from session import check, wait_for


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


UNPRIVILEGED_USER = "nobody"


def png_size(path):
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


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
    if os.geteuid() == 0:
        sys.exit(main_as_root(sys.argv[1:]))
    else:
        sys.exit(main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]))
