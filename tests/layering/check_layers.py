#!/usr/bin/env python3
"""Keeps the folders a chain of libraries: reads every #include line of the source folders
and fails on an include of a folder that the table below does not allow, on a cycle among
the folders, on a Qt, CLI11 or JSON header in a core folder, and on a reader that includes
the user-interface port.

    check_layers.py [ROOT]        checks the tree at ROOT (default: the checkout)
    check_layers.py --self-test   shows that an upward include and a cycle are caught
"""
import os
import re
import sys
import tempfile

CORE = ["platform", "catalogue", "diskread", "listings", "labels", "printing", "shell"]

# Which folders the files of each folder may include (besides their own folder).
ALLOWED = {
    "platform": set(),
    "catalogue": {"platform"},
    "diskread": {"catalogue", "platform"},
    "listings": {"catalogue", "platform"},
    "labels": {"listings", "catalogue", "platform"},
    "printing": {"labels", "listings", "catalogue", "platform"},
    "shell": {"printing", "labels", "listings", "diskread", "catalogue", "platform"},
    "render": {"platform"},
    "ui": {"render", *CORE},
    "cli": {"render", *CORE},
    "app": {"ui", "render", *CORE},
}

# Readers of files and formats never talk to the user: they hand back graded results with
# the message, and the command that called them shows it through the port.
QUIET = ("catalogue/", "diskread/archives/", "listings/")
PORT = "platform/uiport.h"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Headers a core file may never include: Qt (<QString>, <QtGui/...>) and the front ends'
# libraries.
FOREIGN = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/|CLI/|nlohmann/)")


def scan(root):
    """Yields (folder, file, line number, quote, included path) for every include."""
    for folder in ALLOWED:
        top = os.path.join(root, folder)
        for dirpath, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield folder, os.path.relpath(path, root), number, m.group(1), m.group(2)


def find_cycle(edges):
    """A cycle among the folders as a list, or None."""
    state = {}

    def visit(v, trail):
        state[v] = "open"
        for w in sorted(edges.get(v, ())):
            if state.get(w) == "open":
                return trail[trail.index(w):] + [w] if w in trail else [v, w]
            if w not in state:
                found = visit(w, trail + [w])
                if found:
                    return found
        state[v] = "done"
        return None

    for v in sorted(edges):
        if v not in state:
            found = visit(v, [v])
            if found:
                return found
    return None


def check(root):
    faults = []
    edges = {}
    for folder, path, number, quote, included in scan(root):
        if quote == "<":
            if folder in CORE and FOREIGN.match(included):
                faults.append(f"{path}:{number}: core folder {folder}/ includes <{included}>")
            continue
        if included == PORT and path.startswith(QUIET):
            faults.append(f"{path}:{number}: a reader includes the user-interface port")
        target = included.split("/")[0]
        if target == folder or target not in ALLOWED:
            continue
        edges.setdefault(folder, set()).add(target)
        if target not in ALLOWED[folder]:
            faults.append(f'{path}:{number}: {folder}/ may not include "{included}"')
    cycle = find_cycle(edges)
    if cycle:
        faults.append("the folders form a cycle: " + " -> ".join(cycle))
    return faults


def self_test():
    def tree(files):
        root = tempfile.mkdtemp()
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        return root

    clean = tree({"platform/a.h": "#include <vector>\n",
                  "catalogue/b.h": '#include "platform/a.h"\n'})
    upward = tree({"platform/a.h": '#include "catalogue/b.h"\n',
                   "catalogue/b.h": '#include "platform/a.h"\n'})
    qt = tree({"listings/c.cpp": "#include <QString>\n"})
    talking = tree({"catalogue/d.cpp": '#include "platform/uiport.h"\n'})
    ok = (check(clean) == []
          and any("port" in f for f in check(talking))
          and any("platform/ may not include" in f for f in check(upward))
          and any("cycle" in f for f in check(upward))
          and any("<QString>" in f for f in check(qt)))
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(os.path.abspath(root))
    for f in faults:
        print(f)
    if not faults:
        print("the folders form a chain")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
