"""A keyboard-only session with the program, read the way a screen reader reads it: over AT-SPI.

Keys go to the window through the X server (xdotool); what the program says comes back from its
accessible tree and its events. Prints a transcript; exits 1 at the first thing a user without
sight would miss.

Usage: accessible_session.py WINDOW-ID
"""

import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

window = sys.argv[1]

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), check=True)
    time.sleep(0.3)


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Chaos Game Explorer":
                return app
        time.sleep(0.1)
    fail("the program is not on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(app, role, name_start):
    for node in walk(app):
        if node.getRoleName() == role and (node.name or "").startswith(name_start):
            return node
    return None


# Announcements arrive as events; they are collected from the start.
announced = []


def on_name_changed(event):
    if event.source is not None and event.source.getRoleName() == "label" and event.source.name:
        announced.append(event.source.name)


def listen():
    pyatspi.Registry.registerEventListener(on_name_changed, "object:property-change:accessible-name")
    pyatspi.Registry.start()


threading.Thread(target=listen, daemon=True).start()
time.sleep(0.5)

app = application()
print("The window's accessible tree:")
unnamed = []
for node in walk(app):
    role = node.getRoleName()
    if role in ("push button", "slider", "text", "radio button", "progress bar", "panel", "menu item", "frame"):
        print(f"  [{role}] {node.name!r}" + (f" — {node.description}" if node.description else ""))
        if not node.name and role != "panel":
            unnamed.append(role)
    elif role == "filler" and node.name:
        print(f"  [{role}] {node.name!r} — {node.description}")
if unnamed:
    fail(f"controls without a name: {unnamed}")
picture = find(app, "filler", "Picture")
if picture is None or "vertices" not in picture.description:
    fail("the picture is not described")

subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
print("\nTranscript:")


def say(step, node):
    print(f"  {step:<44} → {node.name!r}")


def expect_announcement(step, start, what):
    """Waits up to five seconds for an announcement beginning with `start`, and prints the last one."""
    for _ in range(50):
        if any(a.startswith(start) for a in announced):
            break
        time.sleep(0.1)
    heard = [a for a in announced if a.startswith(start)]
    print(f"  {step:<44} → announced {heard[-1] if heard else None!r}")
    if not heard:
        fail(f"the end of {what} was not announced (heard {announced})")


keys("F6")
picture = find(app, "filler", "Picture")
say("F6 (into the picture)", picture)
if "x 250, y 250: no hits" not in picture.name:
    fail("the picture does not tell where the cursor is")
# Three vertices: (250, 30), (30, 470), (470, 470).
keys(*["shift+Up"] * 22)
say("Shift+Up x 22", find(app, "filler", "Picture"))
keys("space")
keys(*["shift+Down"] * 44, *["shift+Left"] * 22)
say("Shift+Down x 44, Shift+Left x 22", find(app, "filler", "Picture"))
keys("space")
keys("End", *["shift+Left"] * 2, *["Left"] * 9)
say("End, Shift+Left x 2, Left x 9", find(app, "filler", "Picture"))
keys("space")
keys("F6")
# The focus goes back where it was: on Run, the first control, where the window starts.
focused = [n.name for n in walk(app) if n.getState().contains(pyatspi.STATE_FOCUSED)]
print(f"  {'F6 (back to the controls)':<44} → focus on {focused}")
if "Run" not in focused:
    fail("F6 did not give the focus back to Run")
keys("space")
expect_announcement("Space on Run", "Sweep finished", "the sweep")

keys("F6")
keys("Return")
time.sleep(0.8)
keys("Escape")
expect_announcement("F6, Enter (play the row), Esc (stop it)", "Row ", "the row")

# Step through, from the picture: every jump is told.
keys("s")
expect_announcement("S (step through)", "Step through:", "the step mode's start")
keys("Right")
expect_announcement("Right (one jump)", "jump 1: toward vertex ", "the first jump")
keys("shift+Right")
expect_announcement("Shift+Right (ten jumps)", "jump 11: toward vertex ", "the eleventh jump")
keys("Escape")
print("PASS: every control named, the picture described and its cursor told, the sweep's and the row's end "
      "announced, the jumps of step mode told")
