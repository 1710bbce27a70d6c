#!/usr/bin/env python3
# Draws the program's bitmaps and icons as XPM files in pictures/ (run it again after a
# change; the XPM files are what the build uses).
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")

PALETTE = {
    ".": "None", "k": "#000000", "w": "#FFFFFF", "g": "#C0C0C0", "d": "#808080",
    "b": "#1F4E9A", "l": "#6FA3E0", "r": "#B02020", "y": "#F0C020", "n": "#203050",
    "e": "#2E8B57", "s": "#E8E8E8",
}

FONT = {  # 5 x 7 capitals and digits
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    "l": ["01000", "01000", "01000", "01000", "01000", "01000", "00110"],
    "w": ["00000", "00000", "10001", "10001", "10101", "10101", "01010"],
    "h": ["10000", "10000", "10110", "11001", "10001", "10001", "10001"],
}


class Picture:
    def __init__(self, w, h, fill="."):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c); self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c); self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + gx * scale + scale - 1, y + gy * scale + scale - 1, c)
            x += 6 * scale

    def floppy(self, x, y, size, body="b"):
        s = size
        self.rect(x, y, x + s - 1, y + s - 1, body)
        self.frame(x, y, x + s - 1, y + s - 1, "k")
        self.set(x + s - 1, y, ".")  # the cut corner
        self.set(x + s - 2, y + 1, "k")
        sh = max(2, s // 3)          # metal shutter
        self.rect(x + s // 4, y + 1, x + s - s // 4 - 1, y + sh, "g")
        self.rect(x + s // 2, y + 2, x + s // 2 + max(1, s // 10), y + sh - 1, "n")
        self.rect(x + s // 6, y + s // 2, x + s - s // 6 - 1, y + s - 2, "w")  # label
        for ly in range(y + s // 2 + 2, y + s - 3, 3):
            self.line(x + s // 6 + 2, ly, x + s - s // 6 - 3, ly, "l")

    def save(self, name):
        used = sorted({c for row in self.px for c in row})
        lines = ["/* XPM */", "static const char* const pic_%s[] = {" % name.replace("-", "_"),
                 '"%d %d %d 1",' % (self.w, self.h, len(used))]
        lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        lines += ['"%s",' % "".join(row) for row in self.px]
        lines[-1] = lines[-1].rstrip(",")
        lines.append("};")
        with open(os.path.join(OUT, name + ".xpm"), "w") as f:
            f.write("\n".join(lines) + "\n")


def drive_button(letter):
    p = Picture(48, 20, "g")
    p.floppy(3, 2, 16)
    p.text(24, 6, letter + ":", "k")
    return p


def icon(kind):
    p = Picture(32, 32)
    if kind == "Floppex1":
        p.floppy(2, 6, 20, "b")
        p.floppy(10, 2, 20, "r")
    elif kind == "File":  # a storage box with disks standing in it
        p.floppy(6, 2, 14, "r"); p.floppy(12, 4, 14, "b")
        p.rect(2, 14, 29, 29, "y"); p.frame(2, 14, 29, 29, "k")
        p.line(2, 18, 29, 18, "k")
    elif kind == "Disk":
        p.floppy(3, 3, 26, "b")
    elif kind == "Found":  # a magnifying glass over a disk
        p.floppy(2, 2, 20, "b")
        for a in range(0, 360, 8):
            import math
            p.set(round(20 + 7 * math.cos(math.radians(a))), round(19 + 7 * math.sin(math.radians(a))), "k")
        p.line(25, 24, 30, 29, "k"); p.line(24, 25, 29, 30, "k")
    elif kind == "Diskrpt":  # a printed page
        p.rect(6, 2, 25, 29, "w"); p.frame(6, 2, 25, 29, "k")
        for y in range(6, 27, 3):
            p.line(9, y, 22 if y % 2 else 19, y, "d")
        p.floppy(15, 17, 12, "b")
    elif kind == "Design":  # a label with a pencil
        p.rect(2, 8, 25, 27, "w"); p.frame(2, 8, 25, 27, "k")
        p.line(5, 12, 20, 12, "b"); p.frame(5, 15, 14, 24, "e")
        p.line(29, 2, 16, 22, "y"); p.line(30, 3, 17, 23, "y"); p.line(31, 4, 18, 24, "k")
    return p


def background():
    p = Picture(320, 200)
    for y in range(200):
        for x in range(320):
            p.px[y][x] = "s" if (x + y) % 64 < 48 else "g"
    for i, (x, y) in enumerate([(20, 120), (80, 40), (180, 110), (250, 30)]):
        p.floppy(x, y, 48, "b" if i % 2 else "l")
    return p


def tool(name, pressed):
    p = Picture(26, 26, "g")
    if pressed:
        p.frame(0, 0, 25, 25, "k"); p.line(1, 1, 24, 1, "d"); p.line(1, 1, 1, 24, "d")
    else:
        p.frame(0, 0, 25, 25, "k"); p.line(1, 1, 23, 1, "w"); p.line(1, 1, 1, 23, "w")
        p.line(24, 1, 24, 24, "d"); p.line(1, 24, 24, 24, "d")
    o = 1 if pressed else 0
    if name == "Select":
        for i in range(10):
            p.line(8 + o, 6 + i + o, 8 + i // 2 + o, 6 + i + o, "k")
        p.line(11 + o, 13 + o, 15 + o, 19 + o, "k")
    elif name == "Line":
        p.line(6 + o, 19 + o, 19 + o, 6 + o, "k")
    elif name == "Text":
        p.line(7 + o, 7 + o, 18 + o, 7 + o, "k"); p.line(12 + o, 7 + o, 12 + o, 19 + o, "k")
        p.line(13 + o, 7 + o, 13 + o, 19 + o, "k")
    elif name == "Graphic":
        p.floppy(6 + o, 6 + o, 14, "b")
    elif name == "FileBox":
        p.frame(5 + o, 5 + o, 20 + o, 20 + o, "k")
        for y in (9, 12, 15, 18):
            p.line(7 + o, y + o, 18 + o, y + o, "d")
    elif name == "Border":
        p.frame(5 + o, 5 + o, 20 + o, 20 + o, "k")
        for i in range(0, 16, 3):
            p.line(5 + o + i, 20 + o, 5 + o, 20 + o - i, "d")
    elif name == "Color":
        p.rect(5 + o, 5 + o, 12 + o, 12 + o, "r"); p.rect(13 + o, 5 + o, 20 + o, 12 + o, "y")
        p.rect(5 + o, 13 + o, 12 + o, 20 + o, "b"); p.rect(13 + o, 13 + o, 20 + o, 20 + o, "e")
    elif name == "Help":
        p.frame(7 + o, 5 + o, 18 + o, 10 + o, "b"); p.rect(12 + o, 10 + o, 13 + o, 15 + o, "b")
        p.rect(12 + o, 18 + o, 13 + o, 20 + o, "b")
    return p


def ok_button(pressed):
    p = Picture(63, 39, "g")
    p.frame(0, 0, 62, 38, "k")
    hi, lo = ("d", "g") if pressed else ("w", "d")
    p.line(1, 1, 61, 1, hi); p.line(1, 1, 1, 37, hi)
    p.line(61, 1, 61, 37, lo); p.line(1, 37, 61, 37, lo)
    o = 1 if pressed else 0
    p.text(20 + o, 12 + o, "OK", "e", 2)
    return p


def pattern998():
    p = Picture(8, 8, "w")
    for y in range(0, 8, 2):
        for x in range(y % 4 // 2, 8, 2):
            p.set(x, y, "g")
    return p


def dimension(p, x0, y0, x1, y1):
    """A dimension line with arrowheads and end ticks, horizontal or vertical."""
    p.line(x0, y0, x1, y1, "r")
    if y0 == y1:
        for x, d in ((x0, 1), (x1, -1)):
            p.line(x, y0 - 3, x, y0 + 3, "r")
            p.line(x + d, y0, x + 3 * d, y0 - 2, "r"); p.line(x + d, y0, x + 3 * d, y0 + 2, "r")
    else:
        for y, d in ((y0, 1), (y1, -1)):
            p.line(x0 - 3, y, x0 + 3, y, "r")
            p.line(x0, y + d, x0 - 2, y + 3 * d, "r"); p.line(x0, y + d, x0 + 2, y + 3 * d, "r")


def sheet_layout():
    """A sheet of six labels in two columns with TS, LS, tt, ll, w and h marked."""
    p = Picture(190, 222)
    p.rect(36, 24, 150, 196, "w"); p.frame(36, 24, 150, 196, "k")
    left, top, w, h, ll, tt = 48, 40, 44, 40, 54, 52
    for row in range(3):
        for col in range(2):
            x, y = left + col * ll, top + row * tt
            p.rect(x, y, x + w - 1, y + h - 1, "s"); p.frame(x, y, x + w - 1, y + h - 1, "b")
    # Down the left: TS from the sheet's top, then tt from label to label.
    for y in (24, top, top + tt):
        p.line(26, y, 35 if y == 24 else left - 1, y, "d")
    dimension(p, 30, 24, 30, top)
    p.text(2, 29, "TS", "k")
    dimension(p, 30, top, 30, top + tt)
    p.text(12, 63, "tt", "k")
    # Along the top: LS from the sheet's left, then ll from label to label.
    for x in (36, left, left + ll):
        p.line(x, 10, x, 23 if x == 36 else top - 1, "d")
    dimension(p, 36, 14, left, 14)
    p.text(31, 2, "LS", "k")
    dimension(p, left, 14, left + ll, 14)
    p.text(70, 2, "ll", "k")
    # One label's height at the right and its width below the sheet.
    for y in (top, top + h - 1):
        p.line(left + ll + w, y, 162, y, "d")
    dimension(p, 158, top, 158, top + h - 1)
    p.text(164, 56, "h", "k")
    for x in (left, left + w - 1):
        p.line(x, 197, x, 208, "d")
    dimension(p, left, 204, left + w - 1, 204)
    p.text(67, 211, "w", "k")
    return p


def printer():
    """The Test button's printer."""
    p = Picture(24, 20)
    p.rect(6, 1, 17, 8, "w"); p.frame(6, 1, 17, 8, "k")       # the sheet going in
    p.line(8, 4, 15, 4, "d"); p.line(8, 6, 13, 6, "d")
    p.rect(1, 8, 22, 15, "g"); p.frame(1, 8, 22, 15, "k")      # the body
    p.line(2, 9, 21, 9, "w"); p.rect(18, 11, 20, 12, "e")
    p.rect(4, 15, 19, 18, "d"); p.frame(4, 15, 19, 18, "k")    # the tray
    return p


def pen_style(style):
    p = Picture(32, 16, "w")
    dash = {0: "1", 1: "111111000", 2: "1100", 3: "1111110011000"}[style]
    for x in range(2, 30):
        if dash[(x - 2) % len(dash)] == "1":
            p.set(x, 8, "k")
    return p


def hatch(style):
    p = Picture(32, 16, "w")
    for y in range(16):
        for x in range(32):
            on = {0: y % 4 == 0, 1: x % 4 == 0, 2: (x + y) % 4 == 0, 3: (x - y) % 4 == 0,
                  4: x % 4 == 0 or y % 4 == 0, 5: (x + y) % 4 == 0 or (x - y) % 4 == 0}[style]
            if on:
                p.set(x, y, "k")
    p.frame(0, 0, 31, 15, "k")
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    for letter in "ABCD":
        drive_button(letter).save(letter + "_Button")
    for kind in ("Floppex1", "File", "Disk", "Found", "Diskrpt", "Design"):
        icon(kind).save(kind)
    background().save("FLOPPEXPIC")
    for name in ("Select", "Line", "Text", "Graphic", "FileBox", "Border", "Color", "Help"):
        tool(name, False).save(name + "_U")
        tool(name, True).save(name + "_S")
    ok_button(False).save("OK_U")
    ok_button(True).save("OK_S")
    pattern998().save("998")
    sheet_layout().save("1103")
    printer().save("Printer")
    for s in range(4):
        pen_style(s).save(str(1180 + s))
    for s in range(6):
        hatch(s).save(str(1400 + s))


if __name__ == "__main__":
    main()
