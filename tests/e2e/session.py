#!/usr/bin/python3
"""A desktop session of its own for the desktop test and the benchmark.

A session is a display server (Xvfb with openbox, or sway on its headless
backend), a session bus that starts the accessibility bus on demand as a
screen reader's desktop has, and a private runtime folder; programs started
through it see only that session, whatever the caller's desktop is.

    session.py x11|wayland COMMAND [ARG...]

runs COMMAND inside a new session and exits with its status.
"""

import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class SessionUnavailable(RuntimeError):
    """The display server cannot start on this machine at all."""


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message)


def wait_for(what, probe, timeout=30):
    """probe()'s first true value, polled until timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class Session:
    """What every session has: a runtime folder, a session bus and the processes started in it."""

    def __init__(self, environment=None):
        self.processes = []
        self.runtime_dir = tempfile.mkdtemp(prefix="pernora-session-")
        self.env = dict(os.environ, LANG="C.UTF-8", XDG_RUNTIME_DIR=self.runtime_dir)
        self.env.update(environment or {})
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "GDK_BACKEND", "SWAYSOCK", "XAUTHORITY",
                     "LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.env.pop(name, None)
        self.bus_pid = None
        try:
            self.start_display()
            self.start_bus()
        except BaseException:
            self.close()
            raise

    def start_bus(self):
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])

    def start(self, argv, env=None, **kwargs):
        """Starts a program in the session; its output is dropped unless kwargs direct it."""
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=env or self.env, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.bus_pid:
            os.kill(self.bus_pid, signal.SIGTERM)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class X11Session(Session):
    """Xvfb and openbox."""

    platform = "xcb"
    scale = 1

    def start_display(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as numbers:
            display = numbers.readline().strip()
        if not display:
            raise SessionUnavailable("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display.decode()
        # openbox runs its start-up command once it manages the screen.
        ready = os.path.join(self.runtime_dir, "openbox-ready")
        self.start(["openbox", "--startup", "touch " + ready])
        wait_for("openbox", lambda: os.path.exists(ready))


class WaylandSession(Session):
    """sway on its headless backend with one output, and Xwayland for X11 clients."""

    platform = "wayland"

    def __init__(self, scale=1, width=1024, height=768, environment=None):
        self.scale, self.width, self.height = scale, width, height
        super().__init__(environment)

    def start_display(self):
        config = os.path.join(self.runtime_dir, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d scale %d\n"
                    % (self.width * self.scale, self.height * self.scale, self.scale))
            # The test places its drag sources itself; a fixed-size window floats anyway.
            f.write('for_window [title="^drag-source"] floating enable\n')
            # Without borders and title bars the frame sway sizes is the window itself.
            f.write("default_border none\ndefault_floating_border none\n")
            f.write("xwayland enable\n")
        sway_env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        log = open(os.path.join(self.runtime_dir, "sway.log"), "wb")
        sway = self.start(["sway", "--config", config], env=sway_env, stdout=log, stderr=log)
        log.close()

        def sockets():
            if sway.poll() is not None:
                with open(os.path.join(self.runtime_dir, "sway.log"), errors="replace") as f:
                    raise SessionUnavailable("sway exited at start:\n" + f.read()[-2000:])
            found = glob.glob(os.path.join(self.runtime_dir, "wayland-*[0-9]")), \
                glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock"))
            return found if all(found) else None

        wayland, ipc = wait_for("sway's sockets", sockets)
        self.env["WAYLAND_DISPLAY"] = os.path.basename(wayland[0])
        self.env["SWAYSOCK"] = ipc[0]
        wait_for("sway's output", lambda: self.swaymsg("-t", "get_outputs"))

    def swaymsg(self, *args):
        result = subprocess.run(["swaymsg", "--raw", *args], env=self.env, capture_output=True, text=True)
        return json.loads(result.stdout) if result.stdout.strip() else None

    def command(self, command):
        replies = self.swaymsg(command)
        if not replies or not all(reply.get("success") for reply in replies):
            raise RuntimeError("sway refused %r: %r" % (command, replies))

    def views(self):
        """Every window in the compositor's tree."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and "shell" in node:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg("-t", "get_tree") or {})
        return found

    def xwayland_display(self):
        """The X11 display name sway gives its clients, found by asking it to run a command."""
        answer = os.path.join(self.runtime_dir, "display")
        self.command('exec printf %%s "$DISPLAY" > %s' % answer)
        wait_for("sway's X11 display", lambda: os.path.exists(answer) and os.path.getsize(answer))
        with open(answer) as f:
            return f.read()


SESSIONS = {"x11": X11Session, "wayland": WaylandSession}


def main():
    with SESSIONS[sys.argv[1]]() as session:
        return subprocess.run(sys.argv[2:], env=session.env).returncode


if __name__ == "__main__":
    sys.exit(main())
