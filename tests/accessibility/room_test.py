#!/usr/bin/python3
"""The room window as a screen reader gets it, in one interface language.

A real service and two real clients (a11y_roomhost): the reader's room is read through
the AT-SPI bus, and driven by keys on the X display only:
- every interactive object in the window has a name;
- the user list is one item per user, named with the user and their state, the rank
  as description; Tab reaches it, the arrows walk it, and a state change of the user
  the reader stands on is told;
- Shift+F10 opens the user menu, F10 the menus, Escape closes them;
- Talk keeps the focus, and the place in the queue is told as it comes.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_support as at  # noqa: E402

TEXTS = {
    "en": {"code": "2", "users": "Users in the room", "visitor": "Visitor", "away": "Omar, away",
           "talk": "Talk", "holds": "you have the microphone",
           "queued": "Omar, hand raised, second in the queue, away", "stop": "Stop",
           "say_alert": "The room closes at midnight", "say_toast": "Sara joined"},
    "ar": {"code": "1", "users": "قائمة المتواجدين", "visitor": "زائر", "away": "Omar، بعيد",
           "talk": "تحدث", "holds": "معك المايك",
           "queued": "Omar، يد مرفوعة، رقم 2 في الدور، بعيد", "stop": "توقف",
           "say_alert": "تغلق الغرفة عند منتصف الليل", "say_toast": "دخلت سارة"},
}
READER, TALKER = "Huda", "Omar"

# Roles a user acts on; an object with one of these (or that takes the focus) must
# have a name.
INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "combo box", "text", "entry",
               "password text", "list", "list item", "page tab", "menu item", "check menu item",
               "radio menu item", "slider", "spin button", "table", "tree", "link", "scroll bar"}


def unnamed(root):
    """The showing objects under `root` a user can act on that have no name."""
    import pyatspi
    out = []
    for n in at.descendants(root):
        r = at.role(n)
        if at.role(n) == "document web":
            continue  # the chat page: its messages are checked by the chat test
        acts = r in INTERACTIVE or at.has_state(n, pyatspi.STATE_FOCUSABLE)
        if acts and at.has_state(n, pyatspi.STATE_SHOWING) and not at.name(n).strip():
            out.append(r)
    return out


def interactive_count(root):
    import pyatspi
    return sum(1 for n in at.descendants(root)
               if (at.role(n) in INTERACTIVE or at.has_state(n, pyatspi.STATE_FOCUSABLE))
               and at.has_state(n, pyatspi.STATE_SHOWING))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--lang", choices=sorted(TEXTS), default="en")
    args = parser.parse_args()
    t = TEXTS[args.lang]

    at.enable_assistive_technology()
    import pyatspi

    events = at.Events("object:state-changed:showing", "object:state-changed:focused",
                       "object:property-change:accessible-name")
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    host = at.Host([args.host, t["code"]], env)
    steps = []

    def step(ok, what):
        steps.append(ok)
        return at.check(ok, what)

    try:
        ready = host.answer(240)
        if not at.check(ready.startswith("ready "), "the room is ready: " + ready):
            return
        title = ready[len("ready "):]
        app = at.application(host.proc.pid)
        if not at.check(app is not None, "the program is on the accessibility bus"):
            return
        at.pump(30, lambda: at.frame_named(app, title) is not None)
        frame = at.frame_named(app, title)
        if not at.check(frame is not None and at.role(frame) == "frame", "the room window is a frame named '%s' (%s)" % (title, at.role(frame))):
            return

        # ---- names
        missing = unnamed(frame)
        total = interactive_count(frame)
        at.check(not missing, "every interactive object of the room window has a name (%d of %d without: %s)"
                 % (len(missing), total, missing[:8]))

        # ---- the user list: one item per user
        lists = [n for n in at.descendants(frame) if at.role(n) == "list" and at.name(n) == t["users"]]
        if not at.check(len(lists) == 1, "the user list is one list named '%s'" % t["users"]):
            return
        users = lists[0]

        def items():
            return [users.getChildAtIndex(i) for i in range(users.childCount)]

        def item_named(prefix):
            return next((i for i in items() if at.name(i) == prefix or at.name(i).startswith(prefix + ",")
                         or at.name(i).startswith(prefix + "،")), None)

        names = sorted(at.name(i) for i in items())
        at.check(names == sorted([READER, TALKER]), "one list item per user, named by the user: %r" % names)
        omar = item_named(TALKER)
        at.check(omar is not None and at.role(omar) == "list item", "Omar is a list item")
        description = ""
        try:
            description = omar.description if omar is not None else ""
        except Exception:
            pass
        at.check(description == t["visitor"], "the rank is the item's description: %r" % description)

        # ---- keyboard: Tab to the list, arrows to Omar
        at.focus_window(title)
        reached, tabs = at.tab_to(host, "users")
        step(reached, "Tab reaches the user list (%d presses)" % tabs)

        def focused_item():
            return next((i for i in items() if at.has_state(i, pyatspi.STATE_FOCUSED)), None)

        step(at.pump(10, lambda: focused_item() is not None), "a user has the focus when the list has it")
        for _ in range(3):
            if at.name(focused_item()).startswith(TALKER):
                break
            at.key("Down")
            at.pump(1, lambda: focused_item() is not None and at.name(focused_item()).startswith(TALKER))
        step(focused_item() is not None and at.name(focused_item()) == TALKER, "the arrows reach Omar")

        # ---- a state change of the focused user is told
        mark = events.mark()
        at.check(host.ask("status 1") == "ok status", "Omar went away")
        step(at.pump(10, lambda: at.name(item_named(TALKER)) == t["away"]), "Omar's item reads '%s'" % t["away"])
        told = [e for e in events.since(mark) if e[0] == "object:property-change:accessible-name" and e[2] == t["away"]]
        step(len(told) >= 1, "the new name of the user the reader stands on is told")

        # ---- Shift+F10: the user menu; Escape closes it. Menus are popups, which the
        # bridge keeps out of the window tree: a reader knows them by the focus moving
        # to their entries.
        def menu_entries_focused(mark):
            return [e[2] for e in events.since(mark)
                    if e[0] == "object:state-changed:focused" and e[3] == 1 and e[1] == "menu item"]

        mark = events.mark()
        at.key("shift+F10")
        step(at.pump(10, lambda: host.ask("popup") != "ok popup none"), "Shift+F10 opens the user menu")
        step(at.pump(10, lambda: bool(menu_entries_focused(mark))), "a reader is told its entry in focus")
        entries = menu_entries_focused(mark)
        at.check(bool(entries) and all(n.strip() for n in entries), "and it has a name: %r" % entries[:3])
        at.key("Escape")
        step(at.pump(10, lambda: host.ask("popup") == "ok popup none"), "Escape closes it")

        # ---- F10: the menus (a desktop gives the window the keyboard back when a
        # popup closes; this display has no window manager to do it)
        at.focus_window(title)
        mark = events.mark()
        at.key("F10")
        step(at.pump(10, lambda: host.ask("popup") != "ok popup none"), "F10 opens the menus")
        step(at.pump(10, lambda: bool(menu_entries_focused(mark))), "a reader is told the entry in focus: %r"
             % menu_entries_focused(mark)[:1])
        at.key("Escape")
        step(at.pump(10, lambda: host.ask("popup") == "ok popup none"), "Escape closes them")
        at.focus_window(title)

        # ---- Talk: Tab to it, Space takes the microphone, the focus stays, the place is told
        reached, tabs = at.tab_to(host, "talk")
        step(reached, "Tab reaches Talk (%d presses)" % tabs)
        talk = next((n for n in at.descendants(frame) if at.role(n) == "push button" and at.name(n) == t["talk"]), None)
        at.check(talk is not None and at.has_state(talk, pyatspi.STATE_FOCUSED), "the focus is on a button named '%s'" % t["talk"])
        mark = events.mark()
        at.key("space")
        step(at.pump(15, lambda: host.ask("mic") == "ok mic 1"), "Space takes the microphone")
        step(at.pump(10, lambda: t["holds"] in events.readings(mark)), "'%s' is told" % t["holds"])
        at.pump(1)
        talk = next((n for n in at.descendants(frame) if at.role(n) == "push button"
                     and at.has_state(n, pyatspi.STATE_FOCUSED)), None)
        step(talk is not None and at.name(talk) == t["stop"], "the focus stays on the talk button, now '%s'" % t["stop"])
        at.check(talk is not None and talk.description == t["holds"], "its description says '%s'" % t["holds"])

        # ---- a raised hand in the list
        answer = host.ask("talk")
        at.check(answer == "ok talk 2", "Omar raised his hand: " + answer)
        step(at.pump(10, lambda: at.name(item_named(TALKER)) == t["queued"]), "Omar's item reads '%s' (%r)"
             % (t["queued"], [at.name(i) for i in items()]))
        at.key("space")
        step(at.pump(15, lambda: host.ask("mic") == "ok mic 0"), "Space gives the microphone back")

        # ---- alerts and notifications: spoken as they come up, with their text
        def alerts_since(mark, text):
            return [e for e in events.since(mark) if e[0] == "object:state-changed:showing" and e[3] == 1
                    and e[1] == "alert" and text in (at.name(e[4]) + " " + description_of(e[4]))]

        def description_of(node):
            try:
                return node.description or ""
            except Exception:
                return ""

        for kind in ("alert", "toast"):
            mark = events.mark()
            said = t["say_" + kind]
            at.check(host.ask("%s %s" % (kind, said)) == "ok " + kind, "the client showed a %s" % kind)
            at.check(at.pump(10, lambda: bool(alerts_since(mark, said))),
                     "the %s comes up as an alert whose words are '%s': %r"
                     % (kind, said, [(e[1], e[2]) for e in events.since(mark) if e[3] == 1][:6]))
        at.focus_window(title)

        # ---- the login window, as it comes back when the user leaves the room
        answer = host.ask("login")
        login = None
        if at.check(answer.startswith("ok login "), "the login window shows: " + answer):
            login_title = answer[len("ok login "):]
            at.pump(10, lambda: at.frame_named(app, login_title) is not None
                    and at.has_state(at.frame_named(app, login_title), pyatspi.STATE_SHOWING))
            login = at.frame_named(app, login_title)
        login_missing = unnamed(login) if login is not None else ["no window"]
        login_total = interactive_count(login) if login is not None else 0
        at.check(login is not None and login_total > 5 and not login_missing,
                 "every interactive object of the login window has a name (%d of %d without: %s)"
                 % (len(login_missing), login_total, login_missing[:8]))

        print("figures: %d interactive objects in the room window, %d without a name; %d in the login window, %d "
              "without a name; %d list items for %d users; %d of %d keyboard steps reached"
              % (total, len(missing), login_total, len(login_missing), len(names), 2, sum(steps), len(steps)))
    finally:
        host.close()


if __name__ == "__main__":
    main()
    at.finish()
