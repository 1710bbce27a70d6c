#!/usr/bin/env python3
"""What makes Floppex a Linux program, checked against the programs themselves:

    check_install.py docs SOURCE BUILD        the manual pages render without warnings and
                                              name every command and option of --help;
                                              every command's --help has an example
    check_install.py validate SOURCE          the launcher entry and the AppStream metainfo
                                              pass their validators
    check_install.py completion SOURCE BUILD  bash completion offers every command and
                                              option, and boxes, folders and values
    check_install.py install BUILD            cmake --install puts everything in place
    check_install.py appstream BUILD          appstreamcli compose of the installed tree keeps
                                              the component and its icon; validate --pedantic
    check_install.py mime BUILD               a .box is a storage box by name and magic, and
                                              the launcher is its default program
    check_install.py package BUILD            cpack makes a .deb that unpacks and runs, is
                                              hardened and lints clean
    check_install.py notests SOURCE           BUILD_TESTING=OFF needs no GoogleTest and
                                              builds no test, fuzz body or benchmark
    check_install.py notices SOURCE BUILD     the licence text, and the copyright line of
                                              README, metainfo and both programs' --version

A tool that is not installed makes its check skip (exit 77).
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIP)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def cli_commands(cli):
    """The commands of floppex-cli --help and, for each, its options and help text."""
    top = run([cli, "--help"]).stdout
    commands = re.findall(r"^  ([a-z][a-z-]*) {2,}", top.split("Subcommands:")[1], re.M)
    helps = {c: run([cli, c, "--help"]).stdout for c in commands}
    return top, {c: (options_of(h), h) for c, h in helps.items()}


def options_of(help_text):
    return sorted(set(re.findall(r"^\s+(?:-\w,)?(--[a-z][a-z-]*)", help_text, re.M)))


def render(page):
    env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
    r = run(["man", "--warnings", "-l", page], env=env)
    # The rendered text with its hyphens and spaces plain, so that names are found whole.
    text = r.stdout.replace("\u2010", "-").replace("\u2212", "-")
    return r, re.sub(r"[ \t]+", " ", text)


def check_docs(source, build):
    need("man", "groff")
    failures = []
    cli = os.path.join(build, "cli", "floppex-cli")
    top, commands = cli_commands(cli)
    pages = {"floppex-cli": os.path.join(source, "cli", "floppex-cli.1"),
             "floppex": os.path.join(source, "app", "floppex.1")}
    rendered = {}
    for name, page in pages.items():
        r, text = render(page)
        if r.returncode != 0 or r.stderr.strip():
            failures.append(f"{name}.1 does not render cleanly: {r.stderr.strip()}")
        rendered[name] = text
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS" if name == "floppex" else
                        "COMMANDS", "FILES", "ENVIRONMENT", "EXAMPLES"):
            if not re.search(rf"^{section}$", text, re.M):
                failures.append(f"{name}.1 has no section {section}")
    page = rendered["floppex-cli"]
    if not re.search(r"^EXIT STATUS$", page, re.M):
        failures.append("floppex-cli.1 has no section EXIT STATUS")
    for option in options_of(top):
        if option not in page:
            failures.append(f"floppex-cli.1 does not name the option {option}")
    for command, (options, help_text) in commands.items():
        if not re.search(rf"^ *{re.escape(command)}\b", page, re.M):
            failures.append(f"floppex-cli.1 has no part for the command {command}")
        for option in options:
            if option not in page:
                failures.append(f"floppex-cli.1 does not name {command} {option}")
        if not re.search(r"^Example:\n  floppex-cli " + re.escape(command) + r"\b", help_text,
                         re.M):
            failures.append(f"floppex-cli {command} --help shows no example of itself")

    app = os.path.join(build, "app", "floppex")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    app_help = run([app, "--help"], env=env).stdout
    app_options = options_of(app_help)
    if "--user-data" not in app_options:
        failures.append("floppex --help was not read: " + app_help[:200])
    for option in app_options:
        if option not in rendered["floppex"]:
            failures.append(f"floppex.1 does not name the option {option}")
    return failures


def check_validate(source):
    need("desktop-file-validate", "appstreamcli")
    failures = []
    desktop = os.path.join(source, "app", "floppex.desktop")
    r = run(["desktop-file-validate", desktop])
    if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
        failures.append("desktop-file-validate: " + (r.stdout + r.stderr).strip())
    metainfo = os.path.join(source, "app", "org.floppex.floppex.metainfo.xml")
    r = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", metainfo])
    if r.returncode != 0:
        failures.append("appstreamcli validate: " + (r.stdout + r.stderr).strip())
    return failures


def complete(script, words, cwd):
    """COMPREPLY after completing the last of words, as bash would at the end of the line."""
    program = ("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
               " COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; _floppex_cli;"
               " printf '%s\\n' \"${COMPREPLY[@]}\"")
    r = run(["bash", "--norc", "--noprofile", "-c", program, "bash", script] + words, cwd=cwd)
    return sorted(line for line in r.stdout.split("\n") if line)


def check_completion(source, build):
    need("bash")
    failures = []
    script = os.path.join(source, "cli", "floppex-cli.bash")
    cli = os.path.join(build, "cli", "floppex-cli")
    top, commands = cli_commands(cli)
    with tempfile.TemporaryDirectory() as d:
        for name in ("a.box", "B.BOX", "notes.txt", "old.dta"):
            open(os.path.join(d, name), "w").close()
        os.mkdir(os.path.join(d, "shelf"))

        def expect(words, wanted):
            got = complete(script, words, d)
            if got != sorted(wanted):
                failures.append(f"completing {' '.join(words)!r} gave {got}, not {sorted(wanted)}")

        expect(["floppex-cli", ""], list(commands))
        expect(["floppex-cli", "--"], options_of(top))
        expect(["floppex-cli", "--home", "/tmp", "sc"], ["scan", "scan-images"])
        for command, (options, _) in commands.items():
            expect(["floppex-cli", command, "--"], options)
        expect(["floppex-cli", "dump", ""], ["a.box", "B.BOX", "shelf"])
        expect(["floppex-cli", "scan", "x", "--box", ""], ["a.box", "B.BOX", "shelf"])
        expect(["floppex-cli", "scan-images", ""], ["shelf"])
        expect(["floppex-cli", "update", "a.box", "--title", "T", ""],
               ["a.box", "B.BOX", "notes.txt", "old.dta", "shelf"])
        expect(["floppex-cli", "search", ""], [])
        expect(["floppex-cli", "search", "*.TXT", "a"], ["a.box"])
        expect(["floppex-cli", "import", ""], ["a.box", "B.BOX", "old.dta", "shelf"])
        expect(["floppex-cli", "duplicates", "a.box", "--by", "name+s"],
               ["name+size", "name+size+date"])
        expect(["floppex-cli", "scan-images", "shelf", "--title-from", ""], ["label", "name"])
        expect(["floppex-cli", "report", "a.box", "--sort", "d"], ["date", "disk"])
    return failures


INSTALLED = ("bin/floppex", "bin/floppex-cli", "libexec/floppex/floppex-cli-print",
             "share/man/man1/floppex.1.gz", "share/man/man1/floppex-cli.1.gz",
             "share/doc/floppex/copyright", "share/doc/floppex/changelog.gz",
             "share/applications/floppex.desktop",
             "share/metainfo/org.floppex.floppex.metainfo.xml",
             "share/mime/packages/floppex.xml",
             "share/bash-completion/completions/floppex-cli") + tuple(
    f"share/icons/hicolor/{size}x{size}/{kind}.png" for size in (16, 32, 48, 64, 128, 256)
    for kind in ("apps/floppex", "mimetypes/application-x-floppex-box")) + (
    "share/icons/hicolor/scalable/apps/floppex.svg",
    "share/icons/hicolor/scalable/mimetypes/application-x-floppex-box.svg")


def destdir_install(build, root):
    """cmake --install into DESTDIR root with the prefix /usr, as a packager does; the
    installed tree is root/usr."""
    r = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
    return [] if r.returncode == 0 else ["cmake --install with DESTDIR failed: " + r.stdout +
                                         r.stderr]


def missing_files(prefix, what):
    failures = []
    for path in INSTALLED:
        full = os.path.join(prefix, path)
        if not os.path.isfile(full):
            failures.append(f"{what} put no {path} in place")
        elif path.startswith(("bin/", "libexec/")) and not os.access(full, os.X_OK):
            failures.append(f"{what}: {path} is not executable")
    for folder, _, files in os.walk(prefix):
        for name in files:
            if "realworld" in os.path.join(folder, name):
                failures.append(f"{what} installed a file of the real-world corpus: {name}")
    return failures


def check_install(build):
    need("cmake")
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        r = run(["cmake", "--install", build, "--prefix", prefix])
        if r.returncode != 0:
            return ["cmake --install failed: " + r.stdout + r.stderr]
        failures += missing_files(prefix, "cmake --install --prefix")
        completion = os.path.join(prefix, "share/bash-completion/completions/floppex-cli")
        if os.path.isfile(completion) and shutil.which("bash"):
            if "scan-images" not in complete(completion, ["floppex-cli", "scan-"], prefix):
                failures.append("the installed completion does not complete scan-images")
        if shutil.which("man"):
            env = dict(os.environ, MANPATH=os.path.join(prefix, "share/man"), MANWIDTH="80")
            r = run(["man", "floppex-cli"], env=env)
            if r.returncode != 0 or "scan-images" not in r.stdout:
                failures.append("man floppex-cli does not find the installed page: " + r.stderr)
        # The installed floppex-cli finds its drawing program where the install put it.
        cli = os.path.join(prefix, "bin", "floppex-cli")
        with tempfile.TemporaryDirectory() as home:
            r = run([cli, "--home", home, "--profile", os.path.join(home, "win.ini"), "align",
                     "--type", "none", "--pdf", os.path.join(home, "a.pdf")],
                    env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            if "drawing program could not be started" in r.stderr:
                failures.append("the installed floppex-cli does not find floppex-cli-print: " +
                                r.stderr)
    with tempfile.TemporaryDirectory() as root:
        failures += destdir_install(build, root) or missing_files(os.path.join(root, "usr"),
                                                                  "cmake --install with DESTDIR")
    return failures


def check_appstream(build):
    """What a distribution's metadata generator makes of the installed tree: the component
    with its icon, and a metainfo file that the strictest validation passes."""
    need("cmake", "appstreamcli")
    if not os.path.exists("/usr/libexec/appstreamcli-compose"):
        print("skipped: not installed: appstream-compose")
        sys.exit(SKIP)
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        failures = destdir_install(build, root)
        if failures:
            return failures
        metainfo = os.path.join(root, "usr/share/metainfo/org.floppex.floppex.metainfo.xml")
        r = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", metainfo])
        if r.returncode != 0 or r.stdout.strip() != "\u2714 Validation was successful.":
            failures.append("appstreamcli validate --pedantic: " + (r.stdout + r.stderr).strip())
        out, hints = os.path.join(work, "out"), os.path.join(work, "hints")
        r = run(["appstreamcli", "compose", "--no-net", "--no-color", "--origin", "floppex",
                 "--prefix", "/usr", "--result-root", out, "--hints-dir", hints, root])
        if r.returncode != 0:
            return failures + ["appstreamcli compose failed: " + r.stdout + r.stderr]
        catalogue = os.path.join(out, "usr/share/swcatalog/xml/floppex.xml.gz")
        with gzip.open(catalogue, "rt", encoding="utf-8") as f:
            xml = f.read()
        if "<id>org.floppex.floppex</id>" not in xml:
            failures.append("appstreamcli compose dropped the component")
        for size in (64, 128):
            if f'<icon type="cached" width="{size}" height="{size}">' not in xml or \
                    not os.path.isfile(os.path.join(out, "usr/share/swcatalog/icons/floppex",
                                                    f"{size}x{size}/org.floppex.floppex.png")):
                failures.append(f"appstreamcli compose found no {size}x{size} icon")
        with open(os.path.join(hints, "floppex.hints.yaml"), encoding="utf-8") as f:
            # The file lists every tag it knows first; the component's own hints come last.
            report = f.read().split("\n---\n")[-1]
        if "tag:" in report:
            failures.append("appstreamcli compose reports:\n" + report)
    return failures


def check_mime(build):
    """A .box is a Floppex storage box by its name and by its first bytes, and the launcher
    is the program that opens it."""
    need("cmake", "update-mime-database", "gio")
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        failures = destdir_install(build, root)
        if failures:
            return failures
        share = os.path.join(root, "usr/share")
        r = run(["update-mime-database", os.path.join(share, "mime")])
        if r.returncode != 0:
            return ["update-mime-database: " + r.stderr]
        if shutil.which("update-desktop-database"):
            run(["update-desktop-database", os.path.join(share, "applications")])
        env = dict(os.environ, XDG_DATA_DIRS=share + ":/usr/share",
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CURRENT_DESKTOP="GNOME",
                   HOME=work)
        files = os.path.join(work, "files")
        os.mkdir(files)
        one_disk = bytes.fromhex("3200010064003200" "e903") + bytes(64)
        older = bytes.fromhex("3200010064003200" "6500") + bytes(64)
        cases = {"main.box": (one_disk, "application/x-floppex-box"),
                 "GAMES.BOX": (one_disk, "application/x-floppex-box"),
                 # Named otherwise, a box is known by its first bytes.
                 "box-without-extension": (one_disk, "application/x-floppex-box"),
                 "old-box-renamed": (older, "application/x-floppex-box"),
                 "photos.dta": (bytes(120), "application/x-orbilog-catalogue"),
                 # As copied from a DOS disk: Floppex finds the catalogue in capitals too.
                 "GAMES.DTA": (bytes(120), "application/x-orbilog-catalogue"),
                 "notes": (b"Disk 1: games\n", "text/plain")}
        for name, (data, wanted) in cases.items():
            path = os.path.join(files, name)
            with open(path, "wb") as f:
                f.write(data)
            r = run(["gio", "info", "-a", "standard::content-type", path], env=env)
            got = re.search(r"standard::content-type: (\S+)", r.stdout)
            if not got or got.group(1) != wanted:
                failures.append(f"gio info gives {name} the type {got and got.group(1)}, not "
                                f"{wanted}")
        if shutil.which("xdg-mime"):
            r = run(["xdg-mime", "query", "filetype", os.path.join(files, "main.box")], env=env)
            if r.stdout.strip() != "application/x-floppex-box":
                failures.append("xdg-mime query filetype gives " + (r.stdout + r.stderr).strip())
            for kind in ("application/x-floppex-box", "application/x-orbilog-catalogue"):
                r = run(["xdg-mime", "query", "default", kind], env=env)
                if r.stdout.strip() != "floppex.desktop":
                    failures.append(f"the default program of {kind} is {r.stdout.strip()!r}")
    return failures


def check_package(build):
    """cpack -G DEB builds the package; it unpacks into a scratch root, where both programs
    run; its binaries are hardened and lintian finds no error or warning in it."""
    need("cpack", "dpkg-deb", "dpkg-shlibdeps")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        r = run(["cpack", "-G", "DEB", "-B", work, "--config",
                 os.path.join(build, "CPackConfig.cmake")])
        debs = [f for f in os.listdir(work) if f.endswith(".deb")]
        if r.returncode != 0 or len(debs) != 1:
            return ["cpack -G DEB made no package: " + r.stdout + r.stderr]
        deb = os.path.join(work, debs[0])
        if not re.fullmatch(r"floppex_\d+\.\d+(\.\d+)?_[a-z0-9]+\.deb", debs[0]):
            failures.append("the package is named " + debs[0])
        fields = run(["dpkg-deb", "--field", deb, "Depends"]).stdout
        # The shared libraries' packages, as dpkg-shlibdeps computed them.
        # libcups2 and libpaper1: the print queues and the system's paper size.
        for dependency in ("libc6 (>=", "libstdc++6 (>=", "libqt6widgets6 (>=",
                           "libqt6printsupport6 (>=", "libcups2 (>=", "libpaper1"):
            if dependency not in fields:
                failures.append(f"the package does not depend on {dependency}...: {fields}")
        root = os.path.join(work, "root")
        r = run(["dpkg", "-x", deb, root])
        if r.returncode != 0:
            return failures + ["dpkg -x: " + r.stderr]
        cli = os.path.join(root, "usr/bin/floppex-cli")
        r = run([cli, "--version"])
        if r.returncode != 0 or not r.stdout.startswith("floppex-cli "):
            failures.append("floppex-cli --version from the package: " + r.stdout + r.stderr)
        needed = run(["readelf", "-d", cli]).stdout if shutil.which("readelf") else ""
        if needed and "libstdc++.so" not in needed:
            failures.append("the packaged floppex-cli does not use the system's libstdc++")
        r = run([os.path.join(root, "usr/bin/floppex"), "--version"],
                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if r.returncode != 0 or not r.stdout.startswith("Floppex "):
            failures.append("floppex --version from the package: " + r.stdout + r.stderr)
        # The drawing program is found inside the unpacked root: the message is its own.
        home = os.path.join(work, "home")
        os.mkdir(home)
        r = run([cli, "--home", home, "--profile", os.path.join(home, "win.ini"), "align",
                 "--type", "Nothing", "--pdf", os.path.join(home, "a.pdf")],
                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if "There is no label type" not in r.stderr:
            failures.append("the packaged floppex-cli-print did not run: " + r.stderr)
        programs = [os.path.join(root, p) for p in ("usr/bin/floppex", "usr/bin/floppex-cli",
                                                    "usr/libexec/floppex/floppex-cli-print")]
        if shutil.which("hardening-check"):
            # Debian 12's C start-up files carry no control-flow marks, so no program
            # built on it has them.
            r = run(["hardening-check", "--nocfprotection"] + programs)
            if r.returncode != 0:
                failures.append("hardening-check:\n" + r.stdout + r.stderr)
        else:
            print("not checked: hardening-check (devscripts) is not installed")
        if shutil.which("lintian"):
            r = run(["lintian", "--pedantic", "--display-info", deb])
            print(r.stdout, end="")
            bad = [line for line in r.stdout.splitlines() if line.startswith(("E:", "W:"))]
            if bad:
                failures.append("lintian:\n" + "\n".join(bad))
        else:
            print("not checked: lintian is not installed")
    return failures


def check_without_tests(source):
    """BUILD_TESTING=OFF configures without GoogleTest and leaves out the tests, the fuzz
    bodies and the benchmarks, as a distribution's package build wants."""
    need("cmake", "ninja")
    with tempfile.TemporaryDirectory() as build:
        r = run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                 "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                 "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"])
        if r.returncode != 0:
            return ["configuring with BUILD_TESTING=OFF failed: " + r.stdout + r.stderr]
        targets = run(["ninja", "-C", build, "-t", "targets", "all"]).stdout
        names = set(re.findall(r"^(\S+): ", targets, re.M))
        failures = []
        for wanted in ("app/floppex", "cli/floppex-cli", "cli/floppex-cli-print"):
            if wanted not in names:
                failures.append(f"a build without tests does not build {wanted}")
        left = sorted(n for n in names if re.search(r"(tests|fuzz|bench|gtest)[^/]*$", n))
        if left:
            failures.append("a build without tests still builds " + ", ".join(left[:10]))
        return failures


def check_notices(source, build):
    failures = []
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        licence = f.read()
    debian = "/usr/share/common-licenses/GPL-3"
    if os.path.isfile(debian):
        with open(debian, encoding="utf-8") as f:
            if f.read() != licence:
                failures.append("LICENSE is not the text of the GPL, version 3")
    elif not licence.lstrip().startswith("GNU GENERAL PUBLIC LICENSE\n"
                                         "                       Version 3, 29 June 2007"):
        failures.append("LICENSE does not begin as the GPL, version 3, does")
    copyright_line = re.compile(r"Copyright (\(C\)|\u00a9) 20\d\d The Floppex developers")
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        if not copyright_line.search(f.read()):
            failures.append("README.md has no copyright line")
    with open(os.path.join(source, "app", "org.floppex.floppex.metainfo.xml"),
              encoding="utf-8") as f:
        if "<project_license>GPL-3.0-or-later</project_license>" not in f.read():
            failures.append("the metainfo names no project_license GPL-3.0-or-later")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for program in (os.path.join(build, "cli", "floppex-cli"), os.path.join(build, "app", "floppex")):
        r = run([program, "--version"], env=env)
        if r.returncode != 0 or not copyright_line.search(r.stdout) or \
                "GNU GPL version 3 or later" not in r.stdout:
            failures.append(f"{os.path.basename(program)} --version shows no copyright and "
                            f"licence: {r.stdout + r.stderr!r}")
    return failures


def main(argv):
    mode = argv[1] if len(argv) > 1 else ""
    checks = {"docs": lambda: check_docs(argv[2], argv[3]),
              "validate": lambda: check_validate(argv[2]),
              "completion": lambda: check_completion(argv[2], argv[3]),
              "install": lambda: check_install(argv[2]),
              "appstream": lambda: check_appstream(argv[2]),
              "mime": lambda: check_mime(argv[2]),
              "package": lambda: check_package(argv[2]),
              "notests": lambda: check_without_tests(argv[2]),
              "notices": lambda: check_notices(argv[2], argv[3])}
    if mode not in checks:
        print(__doc__)
        return 2
    failures = checks[mode]()
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
