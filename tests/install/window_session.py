#!/usr/bin/env python3
"""The desktop program's own windows under a real window manager: each one opens with its
caption and close button on the screen, however the window manager puts its frame around it.

    window_session.py APP CLI

Starts a virtual X display of its own, openbox on it and the program over a box of two
disks that share their files, opens the windows of their own (Find Duplicates, Search For
File, the report, Help, a disk, the label centre) from the keyboard and reads where the
window manager put each frame.

A tool that is not installed makes the check skip (exit 77)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIP)


class Display:
    """Xvfb on a display number it picks itself, and openbox on it."""

    def __init__(self, scratch):
        self.procs = []
        self.log = open(os.path.join(scratch, "session.log"), "w")
        read, write = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb",
                        XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                        XDG_CACHE_HOME=os.path.join(scratch, "cache"))
        for key in ("SESSION_MANAGER", "WAYLAND_DISPLAY", "QT_ACCESSIBILITY"):
            self.env.pop(key, None)
        self.start(["openbox"])
        time.sleep(0.5)

    def start(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True).stdout

    def window(self, name, timeout=15):
        """The id of the visible window whose name is name."""
        end = time.time() + timeout
        while time.time() < end:
            found = self.run("xdotool", "search", "--onlyvisible", "--name",
                             "^" + re.escape(name) + "$")
            for wid in found.split():
                if self.run("xdotool", "getwindowname", wid).strip() == name:
                    return wid
            time.sleep(0.2)
        return None

    def frame(self, wid):
        """The window's frame (left, top, right, bottom) on the screen, its decorations
        included, as the window manager says."""
        x = y = w = h = None
        for line in self.run("xwininfo", "-id", wid).splitlines():
            key, _, value = line.strip().partition(":")
            if key == "Absolute upper-left X":
                x = int(value)
            elif key == "Absolute upper-left Y":
                y = int(value)
            elif key == "Width":
                w = int(value)
            elif key == "Height":
                h = int(value)
        extents = self.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS").partition("=")[2]
        left, right, top, bottom = ([int(v) for v in extents.split(",")]
                                    if extents.strip() else (0, 0, 0, 0))
        return x - left, y - top, x + w + right, y + h + bottom, top

    def keys(self, wid, *keys):
        self.run("xdotool", "windowactivate", "--sync", wid)
        time.sleep(0.3)
        for k in keys:
            self.run("xdotool", "key", "--clearmodifiers", k)
            time.sleep(0.3)

    def close(self):
        for p in reversed(self.procs):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except OSError:
                pass
        for p in self.procs:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        self.log.close()


def main(app, cli):
    need("Xvfb", "openbox", "xdotool", "xwininfo", "xprop")
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        os.makedirs(os.path.join(home, "boxes"))
        disk = os.path.join(scratch, "disk")
        os.makedirs(disk)
        with open(os.path.join(disk, "GAME.BIN"), "w") as f:
            f.write("game")
        profile = os.path.join(scratch, "win.ini")
        box = os.path.join(home, "boxes", "main.box")
        for title in ("Disk 1", "Disk 2"):
            subprocess.run([cli, "--home", home, "--profile", profile, "scan", "--box", box,
                            "--title", title, disk], check=True, capture_output=True)
        x = Display(scratch)
        try:
            x.start([app, "--home", home, "--profile", profile, box], cwd=scratch)
            frame = x.window("Floppex")
            if frame is None:
                return ["the frame window did not appear"]
            time.sleep(1)
            # Each window of its own, opened from the frame's keys, with the window it
            # stands in front of when it has come up.
            opened = [("Duplicates (same name and size)", ["alt+s", "d"], []),
                      ("*.BIN", ["ctrl+shift+f"], ["asterisk", "period", "B", "I", "N",
                                                   "Return"]),
                      ("Floppex Help", ["F1"], []),
                      (box, ["alt+s", "r"], ["Return"]),  # the report on the screen
                      ("Disk 1", ["Home", "Return"], []),
                      ("Label Center", ["ctrl+p"], [])]
            for name, keys, then in opened:
                x.keys(frame, *keys)
                if then:  # typed into the prompt the keys brought up
                    prompt = None
                    end = time.time() + 10
                    while time.time() < end and prompt in (None, "", frame):
                        time.sleep(0.3)
                        prompt = x.run("xdotool", "getactivewindow").strip()
                    if prompt in (None, "", frame):
                        failures.append(f"{name}: the prompt did not appear")
                        continue
                    x.keys(prompt, *then)
                wid = x.window(name)
                if wid is None:
                    failures.append(f"{name}: the window did not appear")
                    x.keys(frame, "Escape", "Escape")
                    continue
                time.sleep(2)  # the window manager's frame and any move after it
                left, top, right, bottom, caption = x.frame(wid)
                print(f"{name}: frame {left},{top} to {right},{bottom}, caption {caption}")
                if caption <= 0:
                    failures.append(f"{name}: no caption from the window manager")
                if left < 0 or top < 0 or right > 1024 or bottom > 768:
                    failures.append(f"{name}: frame {left},{top} to {right},{bottom} is not "
                                    "within the 1024x768 screen")
                x.keys(wid, "Escape")
                time.sleep(0.5)
        finally:
            x.close()
    return failures


if __name__ == "__main__":
    problems = main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
