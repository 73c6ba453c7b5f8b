#!/usr/bin/python3
"""The real program as a screen reader sees it, on the accessibility bus.

Run inside its own D-Bus session and X server (the CTest does both):
    xvfb-run -a dbus-run-session -- /usr/bin/python3 accessibility_bus.py build/quillora

Checks that every control a user can reach in the main window has a name, that the
image pane says which image it shows, and that keys typed reach the text exactly,
read back from the bus. Exits 77 (skipped) with the reason when the bus is missing.
"""
import os
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


try:
    import pyatspi
except ImportError:
    skip("python3-pyatspi is not installed")

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Roles a user reaches with the keyboard or the pointer: each must have a name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "menu item", "check menu item", "page tab", "slider", "spin button", "list", "table",
    "tool bar", "menu bar", "status bar",
}


def wait_for(what, timeout=30.0, step=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(step)
    return None


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name:
            return app
    return None


def walk(node, path, found):
    try:
        role = node.getRoleName()
        name = node.name
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
    except Exception:
        return
    if not showing:
        return
    here = path + [role + ("[" + name + "]" if name else "")]
    found.append((role, name, " > ".join(here), node))
    # A menu's items are walked once its menu opens; the closed ones are not showing.
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, here, found)


def main():
    if len(sys.argv) < 2:
        print("usage: accessibility_bus.py PROGRAM")
        return 2
    program = os.path.abspath(sys.argv[1])
    if not os.path.exists(LAUNCHER):
        skip("at-spi2-core is not installed (no " + LAUNCHER + ")")
    if "DISPLAY" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        skip("needs an X display and a D-Bus session (run under xvfb-run and dbus-run-session)")

    home = tempfile.mkdtemp(prefix="quillora-a11y-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_STATE_HOME=home + "/.local/state", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb", LANGUAGE="en", LANG="C.UTF-8")
    bus = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env)
    time.sleep(1.0)
    # An image so that the image pane has something to describe.
    image = os.path.join(home, "page one.png")
    subprocess.run(["convert", "-size", "800x600", "xc:white", "-fill", "black", "-pointsize", "40",
                    "-annotate", "+50+100", "A line of text", image], check=False)
    args = [program]
    if os.path.exists(image):
        args.append(image)
    proc = subprocess.Popen(args, env=env)
    failures = []
    try:
        app = wait_for(lambda: application("quillora"), 60)
        if app is None:
            failures.append("the program never appeared on the accessibility bus")
            return report(failures)
        frame = wait_for(lambda: app.childCount and app.getChildAtIndex(0), 30)
        time.sleep(2.0)
        nodes = []
        walk(app, [], nodes)

        unnamed = [p for (role, name, p, _n) in nodes
                   if role in NAMED_ROLES and not name.strip() and not p.endswith("separator")]
        for p in unnamed:
            failures.append("no name: " + p)
        for (role, name, p, n) in nodes:
            if role in ("filler", "unknown") and not name.strip() and n.childCount == 0:
                box = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                failures.append("unnamed empty %s at %d,%d %dx%d" % (p, box.x, box.y, box.width, box.height))

        described = [n for (role, name, p, n) in nodes if "page one.png" in (n.description or "") or
                     "page one.png" in name]
        if os.path.exists(image) and not described:
            failures.append("no control names or describes the image shown (page one.png)")

        # Keys typed reach the text, read back from the bus exactly.
        editors = [n for (role, name, p, n) in nodes if role == "text" and n.getState().contains(pyatspi.STATE_MULTI_LINE)]
        if not editors:
            failures.append("no multi-line text on the bus")
        else:
            editor = editors[0]
            typed = "Quillora reads 1642, folio 3v."
            subprocess.run(["xdotool", "type", "--delay", "30", typed], env=env, check=False)
            text = wait_for(lambda: editor.queryText().getText(0, -1).strip() == typed and typed, 20)
            if not text:
                failures.append("typed %r, the text on the bus is %r" % (typed, editor.queryText().getText(0, -1)))
        print("%d nodes walked" % len(nodes))
        return report(failures)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        bus.terminate()


def report(failures):
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
