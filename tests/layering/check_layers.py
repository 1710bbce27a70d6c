#!/usr/bin/env python3
"""Keeps the folders a chain of libraries: resolves every quoted #include of the source, test,
benchmark and fuzz folders as the compiler does, and fails on a header outside what the table
below lets the including folder use, on a header outside the tree, on a cycle among the
folders, on a Qt, CLI11 or JSON header in a core folder or a fuzz target, and on a reader that
includes the user-interface port.

    check_layers.py [ROOT]        checks the tree at ROOT (default: the checkout)
    check_layers.py --self-test   shows that each kind of fault is caught
"""
import os
import re
import sys
import tempfile

CORE = ["platform", "catalogue", "diskread", "listings", "labels", "printing", "shell"]
PRODUCT = CORE + ["render", "ui", "cli", "app"]

# Which folders the files of each product folder may include (besides their own folder).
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
    # The fuzz targets run the core's readers and nothing else.
    "fuzz": {*CORE},
    # The benchmarks time the libraries, with the tests' doubles.
    "bench": {"ui", "render", "cli", *CORE, "tests/support"},
}
# A test uses the libraries (tests/fuzz also replays the fuzz targets), its own folder and
# the shared doubles and fixtures of tests/support: never another test folder's files.
TEST_ALLOWED = {"ui", "render", "cli", *CORE, "tests/support"}
TEST_EXTRA = {"tests/fuzz": {"fuzz"}}

# Where a quoted include is looked for, after the including file's own folder: the root
# (every library's include directory) and, for tests and benchmarks, tests/.
SEARCH = {"tests": ["", "tests"], "bench": ["", "tests"]}

# Readers of files and formats never talk to the user: they hand back graded results with
# the message, and the command that called them shows it through the port.
QUIET = ("catalogue/", "diskread/archives/", "listings/")
PORT = "platform/uiport.h"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Headers a core file may never include: Qt (<QString>, <QtGui/...>) and the front ends'
# libraries.
FOREIGN = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/|CLI/|nlohmann/)")
QT_FREE = set(CORE) | {"fuzz"}
# Made by the build (Qt's moc and uic), so not in the tree.
GENERATED = re.compile(r"^(moc_.*|ui_.*\.h|.*\.moc)$")


def layer_of(rel):
    """The layer a file (relative to the root) belongs to: its top folder, or for tests
    "tests/<folder>"; None outside the layers."""
    parts = rel.split("/")
    if parts[0] == "tests":
        return "/".join(parts[:2]) if len(parts) > 2 else None
    return parts[0] if parts[0] in ALLOWED else None


def allowed_for(layer):
    if layer.startswith("tests/"):
        return TEST_ALLOWED | TEST_EXTRA.get(layer, set()) | {layer}
    return ALLOWED[layer] | {layer}


def sources(root):
    """Every .h and .cpp of the layers, relative to the root."""
    for top in [*ALLOWED, "tests"]:
        for dirpath, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                    if layer_of(rel):
                        yield rel


def resolve(root, rel, included):
    """The file a quoted include of rel names, relative to the root (it may begin with ..),
    or None when no folder the compiler searches holds it."""
    bases = [os.path.dirname(rel)] + SEARCH.get(rel.split("/")[0], [""])
    for base in bases:
        candidate = os.path.normpath(os.path.join(root, base, included))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root).replace(os.sep, "/")
    return None


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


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
    for rel in sources(root):
        layer = layer_of(rel)
        for number, quote, included in includes(root, rel):
            where = f"{rel}:{number}"
            if quote == "<":
                if layer in QT_FREE and FOREIGN.match(included):
                    faults.append(f"{where}: {layer}/ is free of Qt and the front ends' "
                                  f"libraries, but includes <{included}>")
                continue
            target = resolve(root, rel, included)
            if target is None and os.path.normpath(
                    os.path.join(os.path.dirname(rel), included)).startswith(".."):
                target = "../"  # named past the root, whether or not it is there
            if target is None:
                if not GENERATED.match(os.path.basename(included)):
                    faults.append(f'{where}: "{included}" is no file of the tree')
                continue
            if target.startswith("../"):
                faults.append(f'{where}: "{included}" lies outside the tree')
                continue
            if target == PORT and rel.startswith(QUIET):
                faults.append(f"{where}: a reader includes the user-interface port")
            into = layer_of(target)
            if into is None or into not in allowed_for(layer):
                faults.append(f'{where}: {layer}/ may not include "{included}" ({target})')
            if into != layer and layer in PRODUCT and into in PRODUCT:
                edges.setdefault(layer, set()).add(into)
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

    def caught(files, words):
        return any(words in f for f in check(tree(files)))

    cases = {
        "a clean tree passes": check(tree({
            "platform/a.h": "#include <vector>\n",
            "catalogue/b.h": '#include "platform/a.h"\n#include "b2.h"\n',
            "catalogue/b2.h": "",
            "ui/w.cpp": '#include "ui_w.h"\n#include "shell/s.h"\n',
            "shell/s.h": '#include "catalogue/b.h"\n',
            "tests/support/d.h": '#include "catalogue/b.h"\n',
            "tests/catalogue/t.cpp": '#include "support/d.h"\n#include "f.h"\n',
            "tests/catalogue/f.h": "",
            "fuzz/z.cpp": '#include "catalogue/b.h"\n'})) == [],
        "an upward include": caught({"platform/a.h": '#include "catalogue/b.h"\n',
                                     "catalogue/b.h": '#include "platform/a.h"\n'},
                                    'platform/ may not include "catalogue/b.h"'),
        "a cycle": caught({"platform/a.h": '#include "catalogue/b.h"\n',
                           "catalogue/b.h": '#include "platform/a.h"\n'}, "cycle"),
        "Qt in the core": caught({"listings/c.cpp": "#include <QString>\n"}, "<QString>"),
        "Qt in a fuzz target": caught({"fuzz/f.cpp": "#include <QImage>\n"}, "<QImage>"),
        "a talking reader": caught({"catalogue/d.cpp": '#include "platform/uiport.h"\n',
                                    "platform/uiport.h": ""}, "port"),
        "a talking reader by a detour": caught(
            {"catalogue/d.cpp": '#include "../platform/uiport.h"\n', "platform/uiport.h": ""},
            "port"),
        "an upward include through ..": caught(
            {"platform/profile.cpp": '#include "../shell/settings.h"\n',
             "shell/settings.h": ""}, 'platform/ may not include "../shell/settings.h"'),
        "product code including a test's header": caught(
            {"catalogue/boxfile.cpp": '#include "tests/support/lebytes.h"\n',
             "tests/support/lebytes.h": ""},
            'catalogue/ may not include "tests/support/lebytes.h"'),
        "a header outside the tree": caught({"platform/a.cpp": '#include "../../x.h"\n'},
                                            "outside the tree"),
        "a header that is not there": caught({"platform/a.cpp": '#include "platform/gone.h"\n'},
                                             "no file of the tree"),
        "a fuzz target using the windows": caught(
            {"fuzz/f.cpp": '#include "ui/w.h"\n', "ui/w.h": ""}, 'fuzz/ may not include'),
        "a test using another test folder's files": caught(
            {"tests/ui/t.cpp": '#include "labels/fixtures.h"\n',
             "tests/labels/fixtures.h": ""}, 'tests/ui/ may not include "labels/fixtures.h"'),
    }
    for name, ok in cases.items():
        print(("  ok     " if ok else "  FAILED ") + name)
    ok = all(cases.values())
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
