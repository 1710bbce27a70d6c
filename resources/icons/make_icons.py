#!/usr/bin/env python3
# Draws the program's icon and the storage box's document icon as SVG, and renders each as
# the PNG sizes of the hicolor theme with rsvg-convert (run it again after a change; the
# files it writes are what the build installs).
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 32, 48, 64, 128, 256)
INK = "#101828"


def disk(x, y, size, body):
    """A 3.5-inch diskette with its top-right corner cut, its shutter and its label."""
    s = size / 168.0
    return f"""  <g transform="translate({x} {y}) scale({s:.4f})" stroke="{INK}" stroke-width="7"
     stroke-linejoin="round">
    <path d="M10,0 H146 L168,22 V158 Q168,168 158,168 H10 Q0,168 0,158 V10 Q0,0 10,0 Z"
          fill="{body}"/>
    <rect x="38" y="0" width="92" height="58" fill="#D4D8DE"/>
    <rect x="96" y="12" width="20" height="34" fill="#26324A" stroke="none"/>
    <path d="M22,168 V92 Q22,84 30,84 H138 Q146,84 146,92 V168" fill="#FFFFFF"/>
    <path d="M40,108 H128 M40,128 H128 M40,148 H104" stroke="#6FA3E0" stroke-width="8"
          stroke-linecap="round"/>
  </g>
"""


def svg(title, body):
    return (f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>{title}</title>
""" + body + "</svg>\n")


def program_icon():
    # Two diskettes, one over the other: a catalogue of many disks.
    return svg("Floppex", disk(12, 68, 176, "#1F4E9A") + disk(68, 12, 176, "#B02020"))


def box_icon():
    # A storage box with diskettes standing in it.
    front = f"""  <path d="M14,132 H242 V230 Q242,244 228,244 H28 Q14,244 14,230 Z" fill="#F0C020"
        stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>
  <path d="M14,160 H242" stroke="{INK}" stroke-width="6"/>
  <rect x="98" y="184" width="60" height="26" rx="5" fill="#FFF4C8" stroke="{INK}"
        stroke-width="5"/>
"""
    return svg("Floppex storage box",
               disk(36, 14, 132, "#B02020") + disk(92, 40, 132, "#1F4E9A") + front)


def main():
    icons = {"apps/floppex": program_icon(), "mimetypes/application-x-floppex-box": box_icon()}
    for name, text in icons.items():
        kind, base = name.split("/")
        scalable = os.path.join(HERE, "hicolor", "scalable", kind)
        os.makedirs(scalable, exist_ok=True)
        source = os.path.join(scalable, base + ".svg")
        with open(source, "w") as f:
            f.write(text)
        for size in SIZES:
            folder = os.path.join(HERE, "hicolor", f"{size}x{size}", kind)
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                            os.path.join(folder, base + ".png"), source], check=True)


if __name__ == "__main__":
    main()
