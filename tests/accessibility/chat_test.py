#!/usr/bin/python3
"""The chat as a screen reader gets it, in one interface language.

A real service and two real clients (a11y_roomhost); the reader's room window is read
through the AT-SPI bus while an assistive technology is marked active on it:
- every message (sender and text, public and private) is text in the tree;
- a new message is announced once, as "sender: text"; a flood is one count;
- each message is one keyboard stop named by its text: the arrows go from message to
  message, Enter opens its sender's user menu; the sender's name is a button.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_support as at  # noqa: E402

TEXTS = {
    "en": {"code": "2", "view": "Chat", "say": "Hello everyone", "private": "A word between us",
           "many": r"^(\d+) new messages$", "flood": "Wave"},
    "ar": {"code": "1", "view": "المحادثة", "say": "مرحبا بالجميع", "private": "كلمة بيننا",
           "many": r"^رسائل جديدة: (\d+)$", "flood": "موجة"},
}
TALKER = "Omar"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--lang", choices=sorted(TEXTS), default="en")
    parser.add_argument("--orca", metavar="LOG", help="also run the Orca screen reader, its debug output to LOG")
    args = parser.parse_args()
    t = TEXTS[args.lang]

    at.enable_assistive_technology()
    orca = None
    if args.orca:
        orca = subprocess.Popen(["orca", "--replace", "--debug-file", args.orca], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        at.pump(8)
    import pyatspi

    events = at.Events("object:state-changed:showing", "object:state-changed:focused")

    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # the bus alone must switch it on
    env.pop("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", None)  # the program must do it itself
    host = at.Host([args.host, t["code"]], env)
    try:
        ready = host.answer(240)
        if not at.check(ready.startswith("ready "), "the room is ready: " + ready):
            return
        title = ready[len("ready "):]
        if orca is not None:
            at.pump(25)  # the reader digests the room's start before the first message
        app = at.application(host.proc.pid)
        if not at.check(app is not None, "the program is on the accessibility bus"):
            return
        frame = at.frame_named(app, title)
        if not at.check(frame is not None, "the room window is on the bus as '%s'" % title):
            return

        def chat_document():
            """The web document of the chat in front (the one whose view shows)."""
            for node in at.descendants(frame):
                if at.role(node) == "document web" and at.has_state(node, pyatspi.STATE_SHOWING):
                    return node
            return None

        def document_texts(doc):
            """What a reader walking the document meets: the objects' names and texts."""
            out = []
            for n in at.descendants(doc) if doc is not None else []:
                out += [x for x in (at.name(n), at.text_of(n)) if x]
            return out

        def readable(text, anywhere=False):
            docs = [chat_document()] if not anywhere else [
                n for n in at.descendants(frame) if at.role(n) == "document web"]
            return any(text in line for doc in docs for line in document_texts(doc))

        views = [n for n in at.descendants(frame, limit=30) if at.name(n) == t["view"]]
        at.check(len(views) >= 1, "the chat view is named '%s'" % t["view"])
        at.check(chat_document() is not None or at.pump(20, lambda: chat_document() is not None),
                 "the chat view holds a web document in the tree")
        # What a reader passes on the way into the document is named: no unnamed pane.
        doc = chat_document()
        above = []
        node = doc.parent if doc is not None else None
        while node is not None and node not in views and len(above) < 6:
            above.append((at.role(node), at.name(node)))
            node = node.parent
        panes = []
        while node is not None and node is not frame and len(panes) < 8:
            if at.role(node) == "layered pane":
                panes.append(at.name(node))
            node = node.parent
        at.check(all(name for _, name in above) and panes and all(panes),
                 "what a reader passes on the way into the chat is named: %r, panes %r" % (above, panes))

        readings = events.readings

        # ---- one message: readable and announced once
        mark = events.mark()
        at.check(host.ask("say " + t["say"]) == "ok say", "the other client said something")
        spoken = "%s: %s" % (TALKER, t["say"])
        at.check(at.pump(20, lambda: readable(t["say"])), "the message is text in the chat document")
        at.check(at.pump(10, lambda: spoken in readings(mark)), "the new message is announced as '%s'" % spoken)
        at.pump(1.5)
        at.check(readings(mark).count(spoken) == 1, "it is announced once: %r" % readings(mark))
        doc = chat_document()
        # The page's own log: the same words as a line of text (not the focusable message).
        at.check(any((at.name(n) == spoken or at.text_of(n) == spoken) and not at.has_state(n, pyatspi.STATE_FOCUSABLE)
                     for n in at.descendants(doc)), "the page's live region holds the same reading")
        names = [n for n in at.descendants(doc) if at.role(n) == "push button" and at.name(n).strip() == TALKER]
        at.check(len(names) == 1, "the sender's name is a button named '%s'" % TALKER)
        stops = [n for n in at.descendants(doc) if at.name(n) == spoken and at.has_state(n, pyatspi.STATE_FOCUSABLE)]
        at.check(len(stops) == 1, "the message is one focusable object named '%s'" % spoken)

        # ---- the message from the keyboard: Tab reaches the chat, the newest message
        # has the focus, Enter acts on its sender
        at.focus_window(title)
        reached, tabs = at.tab_to(host, "chat")
        at.check(reached, "Tab reaches the chat (%d presses)" % tabs)
        if stops:
            at.check(at.pump(10, lambda: at.has_state(stops[0], pyatspi.STATE_FOCUSED)),
                     "the newest message has the focus")
            at.key("Return")
            opened = []
            at.pump(10, lambda: opened.append(host.ask("popup")) or opened[-1] != "ok popup none")
            at.check(bool(opened) and opened[-1] != "ok popup none",
                     "Enter on the message opens its sender's menu (%s)" % (opened[-1] if opened else "no answer"))
            at.key("Escape")
            at.check(at.pump(10, lambda: host.ask("popup") == "ok popup none"), "Escape closes the menu")
            # No trap: one Tab leaves the chat (all its messages are one stop), Shift+Tab
            # comes back to the message.
            if at.pump(5, lambda: host.ask("focus") == "ok focus chat"):
                at.key("Tab")
                at.check(at.pump(10, lambda: host.ask("focus") != "ok focus chat"), "one Tab leaves the chat")
                at.key("shift+Tab")
                at.check(at.pump(10, lambda: host.ask("focus") == "ok focus chat"), "Shift+Tab comes back to it")
                at.check(at.pump(10, lambda: at.has_state(stops[0], pyatspi.STATE_FOCUSED)),
                         "and to the message it left")

        # ---- a flood: one count, every message readable
        count = 18  # the service lets no more lines through at once
        mark = events.mark()
        at.check(host.ask("flood %d %s" % (count, t["flood"])) == "ok flood", "the other client flooded the room")
        at.pump(8)
        heard = readings(mark)
        counted = sum(int(m.group(1)) for m in (re.match(t["many"], h) for h in heard) if m)
        one_by_one = [h for h in heard if h.startswith("%s: %s " % (TALKER, t["flood"]))]
        at.check(counted > 0, "the flood is announced as a count: %r" % heard)
        at.check(len(heard) <= 4, "the flood takes at most 4 readings, not %d: %r" % (len(heard), heard))
        at.check(counted + len(one_by_one) == count,
                 "every message of the flood is read or counted (%d + %d of %d)" % (counted, len(one_by_one), count))
        texts = "\n".join(document_texts(chat_document()))
        missing = [i for i in range(1, count + 1) if "%s %d" % (t["flood"], i) not in texts]
        at.check(not missing, "every message of the flood is readable (missing %s)" % missing[:5])

        # ---- the arrows go from message to message
        doc = chat_document()
        last = [n for n in at.descendants(doc) if at.name(n) == "%s: %s %d" % (TALKER, t["flood"], count)]
        before = [n for n in at.descendants(doc) if at.name(n) == "%s: %s %d" % (TALKER, t["flood"], count - 1)]
        if at.check(len(last) == 1 and len(before) == 1, "the newest messages are objects named by their text"):
            if host.ask("focus") != "ok focus chat":
                at.key("Tab")
            last[0].queryComponent().grabFocus()
            at.check(at.pump(10, lambda: at.has_state(last[0], pyatspi.STATE_FOCUSED)), "the newest message has the focus")
            at.key("Up")
            at.check(at.pump(10, lambda: at.has_state(before[0], pyatspi.STATE_FOCUSED)),
                     "Up moves to the message before")
            at.key("Down")
            at.check(at.pump(10, lambda: at.has_state(last[0], pyatspi.STATE_FOCUSED)),
                     "Down moves back to the newest message")

        doc = chat_document()
        stops = [n for n in at.descendants(doc) if at.has_state(n, pyatspi.STATE_FOCUSABLE) and at.name(n)
                 and at.role(n) != "push button"]
        messages = [n for n in stops if at.name(n).startswith(TALKER + ": ")]
        at.check(len(messages) == count + 1, "every message of the talker is one named stop (%d of %d)"
                 % (len(messages), count + 1))

        # ---- a private message is readable in its own tab
        answer = host.ask("private " + t["private"])
        at.check(answer == "ok private", "a private conversation opened: " + answer)
        at.check(at.pump(30, lambda: readable(t["private"], anywhere=True)), "the private message is text in its chat document")

        print("figures: %d entries of the public chat readable as named stops (%d messages, %d notices); "
              "1 reading for 1 message; %d reading(s) for %d at once; chat reached with %d Tab presses"
              % (len(stops), len(messages), len(stops) - len(messages), len(heard), count, tabs))
    finally:
        if orca is not None:
            at.pump(30)  # the reader catches up with what it was told
        host.close()
        if orca is not None:
            orca.terminate()
            orca.wait(20)


if __name__ == "__main__":
    main()
    at.finish()
