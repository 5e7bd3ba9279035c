"""Reading a program the way a screen reader does: through the AT-SPI bus.

Run inside a session bus of its own (dbus-run-session) on an X display (xvfb-run).
`enable_assistive_technology()` says on the bus that a screen reader runs, as Orca
does; programs started after that turn their accessibility on by themselves.
"""

import os
import queue
import subprocess
import sys
import threading
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

_failures = []


def enable_assistive_technology():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for prop in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", prop, GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, 10000, None)


def pump(seconds=0.0, until=None):
    """Runs the bus's main loop for `seconds`, or until `until()` is true; its result."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if until is not None and until():
            return True
        if time.monotonic() >= end:
            return until() if until is not None else True
        time.sleep(0.02)


def check(condition, what):
    """A failed check is reported and remembered; the run goes on to show the others."""
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        _failures.append(what)
    return condition


def finish():
    if _failures:
        print("%d check(s) failed:" % len(_failures))
        for f in _failures:
            print("  " + f)
        sys.exit(1)
    print("all checks passed")


class Host:
    """A program driven through its standard input, one command and one answer a line."""

    def __init__(self, argv, env=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env=env, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def answer(self, timeout=90):
        """The next answer line, with the bus kept running meanwhile."""
        got = []

        def arrived():
            try:
                got.append(self.lines.get_nowait())
                return True
            except queue.Empty:
                return False

        if not pump(timeout, arrived):
            raise RuntimeError("no answer from the program")
        if got[0] is None:
            raise RuntimeError("the program ended")
        return got[0]

    def ask(self, command, timeout=90):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.answer(timeout)

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(30)
        except Exception:
            self.proc.kill()
            self.proc.wait()


def descendants(node, depth=0, limit=60):
    """Every object below `node`, depth first, in reading order."""
    if node is None or depth > limit:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1, limit)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return ""


def application(pid, timeout=60):
    import pyatspi
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    found.append(app)
                    return True
            except Exception:
                pass
        return False

    pump(timeout, look)
    return found[0] if found else None


def frame_named(app, title):
    """The application's top-level window named `title`."""
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and name(w) == title:
            return w
    return None


def focus_window(title):
    """Gives the keyboard to the window titled `title`, as a click on it would."""
    import re
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", re.escape(title)],
                            capture_output=True, text=True, timeout=30).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=30)
    return bool(window)


def key(*keys):
    """Presses keys on the X display, as the keyboard does ("Tab", "shift+F10", …)."""
    subprocess.run(["xdotool", "key"] + list(keys), timeout=30)


class Events:
    """What the bus tells of the given kinds, in order: (type, role, name, detail1, source)."""

    def __init__(self, *kinds):
        import pyatspi
        self.seen = []
        pyatspi.Registry.registerEventListener(self._on_event, *kinds)

    def _on_event(self, event):
        try:
            self.seen.append((event.type, role(event.source), name(event.source), event.detail1, event.source))
        except Exception:
            pass

    def mark(self):
        return len(self.seen)

    def since(self, mark):
        return self.seen[mark:]

    def readings(self, mark):
        """The notifications that came up since `mark`: what a reader was told."""
        return [e[2] for e in self.seen[mark:]
                if e[0] == "object:state-changed:showing" and e[1] == "notification" and e[3] == 1]


def tab_to(host, place, limit=40):
    """Presses Tab until the host says the focus is at `place` ("chat", "users", …);
    whether it got there, and the presses it took."""
    tabs = 0
    while host.ask("focus") != "ok focus " + place and tabs < limit:
        key("Tab")
        tabs += 1
        pump(0.2)
    return host.ask("focus") == "ok focus " + place, tabs
