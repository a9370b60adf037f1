#!/usr/bin/python3
"""The drag sources of the desktop test: small GTK 3 windows, in processes of
their own and another toolkit than the program's, that offer file URIs (or
only plain text) to be dragged onto it, and write each drag's steps to a log
that the test waits on; and the hand that drags from them.

    dragsources.py TITLE X Y URI...

shows one source; the test starts them with start_sources()."""

import os
import sys
import time
import urllib.parse

from session import wait_for


# Where the drag sources stand, right of the program's window at (40, 40).
SOURCES = {"drag-source-text": (620, 30), "drag-source-1": (620, 210), "drag-source-2": (620, 390),
           "drag-source-read-only": (620, 570)}


def run_drag_source(title, x, y, uris):
    """The drag source: a GTK window offering file URIs, or only plain text when its title says so."""
    import gi
    # Each namespace pinned: an unpinned Gdk loads the newest one installed,
    # GTK 4's on a machine with GNOME, which GTK 3 cannot then load beside it.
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


def uris_of(paths):
    return ["file://" + urllib.parse.quote(p) for p in paths]


def drag_log(session):
    return os.path.join(session.runtime_dir, "drags.log")


def drag_events(session):
    """What the drag sources have reported so far: "ready TITLE", "begin TITLE" and "end TITLE" lines."""
    with open(drag_log(session), errors="replace") as f:
        return f.read().splitlines()


def start_sources(session, desk, uri_lists):
    me = [sys.executable, os.path.abspath(__file__)]
    # The sources stay off the accessibility bus: GTK's bridge to it waits on
    # the bus at start, and a source that waits takes no press.
    env = dict(session.env, GDK_BACKEND="x11" if session.platform == "xcb" else "wayland",
               PERNORA_DRAG_LOG=drag_log(session), NO_AT_BRIDGE="1")
    open(drag_log(session), "a").close()
    for title, uris in uri_lists.items():
        x, y = SOURCES[title]
        # A source that fails says why in the test's own output.
        session.start(me + [title, str(x), str(y)] + uris, env=env, stderr=None)
    for title, (x, y) in SOURCES.items():
        desk.window(title)
        wait_for(title + " to be shown", lambda: "ready " + title in drag_events(session))
        if desk.rect(title)[:2] != (x, y):
            desk.place(title, x, y)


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


if __name__ == "__main__":
    run_drag_source(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:])
