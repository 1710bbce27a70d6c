#!/usr/bin/python3
"""Takes the screenshots that the metainfo shows from the running program: a box of six
floppy images made with mtools, under Xvfb and openbox, driven as a user drives it.

    app/screenshots/take_screenshots.py [BUILD]      (from the top of the checkout)

Needs what ../shared/tools/README.md lists for atspi_session.py, and mtools."""
import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "..", "shared", "tools"))
from atspi_session import Session, find  # noqa: E402

DISKS = {
    "Games 1": ("GAMES1", ["CHESS.EXE", "CHESS.HLP", "GO.EXE", "SCORES.DAT", "DOOM/DOOM.EXE",
                           "DOOM/DOOM1.WAD", "DOOM/README.TXT"]),
    "Games 2": ("GAMES2", ["TETRIS.EXE", "TETRIS.DOC", "PINBALL.EXE", "PINBALL.DAT",
                           "README.TXT"]),
    "Letters 1994": ("LETTERS", ["BANK.TXT", "TAXES.TXT", "MOTHER.DOC", "LIST.TXT",
                                 "INSURE.DOC"]),
    "Tools": ("TOOLS", ["PKZIP.EXE", "ARJ.EXE", "LHA.EXE", "NC/NC.EXE", "NC/NC.HLP",
                        "README.TXT"]),
    "Photos": ("PHOTOS", ["HOUSE.GIF", "CAT.GIF", "GARDEN.GIF", "BEACH.GIF"]),
    "Backup March": ("BACKUP1", ["BACKUP.001", "BACKUP.002", "CONTROL.001"]),
}


def make_box(work, cli):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", SOURCE_DATE_EPOCH="764000000")
    images = os.path.join(work, "images")
    os.makedirs(images)
    rng = random.Random(1994)
    for title, (label, files) in DISKS.items():
        image = os.path.join(images, title + ".img")
        subprocess.run(["mformat", "-C", "-f", "1440", "-v", label, "-i", image, "::"],
                       env=env, check=True)
        for name in files:
            if "/" in name:
                subprocess.run(["mmd", "-D", "s", "-i", image, "::/" + name.split("/")[0]],
                               env=env, capture_output=True)
            data = os.path.join(work, "data")
            with open(data, "wb") as f:
                f.write(bytes(rng.getrandbits(8) for _ in range(rng.randrange(2000, 90000))))
            subprocess.run(["mcopy", "-i", image, data, "::/" + name], env=env, check=True)
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "boxes"))
    profile = os.path.join(work, "win.ini")
    with open(profile, "w") as f:
        f.write("[Floppex]\nX=0\nY=0\nW=980\nH=640\n\n[Drives]\nA=%s\nB=%s\n" %
                (os.path.join(images, "Tools.img"), os.path.join(images, "Photos.img")))
    box = os.path.join(home, "boxes", "main.box")
    subprocess.run([cli, "--home", home, "--profile", profile, "scan-images", images, "--box",
                    box], env=env, check=True, capture_output=True)
    return home, profile, box


def crop(session, shot, out):
    # The frame with its decorations at the top-left corner of the screen.
    subprocess.run(["convert", shot, "-crop", "982x666+0+0", "+repage", out], check=True)


def main(argv):
    build = argv[1] if len(argv) > 1 else os.path.join(SOURCE, "build")
    with tempfile.TemporaryDirectory() as work:
        home, profile, box = make_box(work, os.path.join(build, "cli", "floppex-cli"))
        with Session(os.path.join(build, "app", "floppex"), home, profile, args=[box]) as s:
            s.wait_app()
            w = s.wait_window("main")
            time.sleep(1)
            s.click(find(w, name="Games 1"), double=True)
            time.sleep(1.5)
            shot = os.path.join(work, "shot.png")
            s.screenshot(shot)
            crop(s, shot, os.path.join(HERE, "frame.png"))
            s.menu("Storage Box", "Search For File...")
            time.sleep(1)
            s.key("ctrl+a")
            s.type("*.TXT")
            s.key("Return")
            time.sleep(1.5)
            s.screenshot(shot)
            crop(s, shot, os.path.join(HERE, "search.png"))


if __name__ == "__main__":
    main(sys.argv)
