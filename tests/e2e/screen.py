#!/usr/bin/python3
"""The program's window as a screen reader meets it, through the accessibility bus (AT-SPI)."""

from session import wait_for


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
