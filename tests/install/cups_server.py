#!/usr/bin/env python3
"""Runs a command beside a CUPS server of its own: a cupsd on a private socket, configured
in a temporary folder, with one cups-pdf queue that is the server's default and prints on
A4. The command sees

    CUPS_SERVER          the server's socket
    FLOPPEX_TEST_QUEUE   the queue's name
    FLOPPEX_TEST_SPOOL   the folder where the queue puts each job as a PDF file
    FLOPPEX_TEST_JOBS    the server's spool, which keeps each job's document as it came
                         (d00001-001 for job 1)

    cups_server.py COMMAND [ARG...]

Skips (exit 77, saying why) without cupsd, cups-pdf or root, which cups-pdf's backend
needs to run as the server's own."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
BACKEND = "/usr/lib/cups/backend/cups-pdf"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
# cups-pdf reads the configuration of a queue cups-pdf:/NAME from this folder only.
CUPS_PDF_CONF = "/etc/cups/cups-pdf-{}.conf"


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    if not shutil.which("cupsd") and not os.path.exists("/usr/sbin/cupsd"):
        skip("not installed: cups (cupsd)")
    if not os.path.exists(BACKEND) or not os.path.exists(PPD):
        skip("not installed: printer-driver-cups-pdf")
    if not shutil.which("lpadmin"):
        skip("not installed: cups-client (lpadmin)")
    if os.geteuid() != 0 or not os.path.isdir(os.path.dirname(CUPS_PDF_CONF)):
        skip("the cups-pdf backend runs only under a cupsd started as root")
    cupsd = shutil.which("cupsd") or "/usr/sbin/cupsd"
    work = tempfile.mkdtemp(prefix="floppex-cups.")
    queue = "floppex-test-%d" % os.getpid()
    conf = CUPS_PDF_CONF.format(queue)
    server = None
    try:
        # The server drops to user lp for its filters: the folders are open to read.
        os.chmod(work, 0o755)
        dirs = {d: os.path.join(work, d) for d in ("etc", "spool", "cache", "state", "log",
                                                   "tmp", "out", "home")}
        for d in dirs.values():
            os.mkdir(d)
            os.chmod(d, 0o755)
        os.chmod(dirs["tmp"], 0o1777)
        socket = os.path.join(work, "cups.sock")
        with open(os.path.join(dirs["etc"], "cupsd.conf"), "w") as f:
            f.write(f"Listen {socket}\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                    "DefaultAuthType None\nPreserveJobFiles Yes\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                    "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                    "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
        with open(os.path.join(dirs["etc"], "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {dirs['etc']}\nRequestRoot {dirs['spool']}\n"
                    f"CacheDir {dirs['cache']}\nStateDir {dirs['state']}\n"
                    f"TempDir {dirs['tmp']}\nErrorLog {dirs['log']}/error_log\n"
                    f"AccessLog {dirs['log']}/access_log\nPageLog {dirs['log']}/page_log\n"
                    "SystemGroup root\nUser lp\nGroup lp\nFileDevice No\n")
        with open(conf, "w") as f:
            f.write(f"Out {dirs['out']}\nAnonDirName {dirs['out']}\nSpool {dirs['tmp']}\n"
                    f"Log {dirs['log']}\nGrp root\nOutExtension pdf\n")
        server = subprocess.Popen([cupsd, "-f", "-c", os.path.join(dirs["etc"], "cupsd.conf"),
                                   "-s", os.path.join(dirs["etc"], "cups-files.conf")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        # The command's world: this server, no printer of the user's, a home of its own.
        env = {k: v for k, v in os.environ.items() if k not in ("PRINTER", "LPDEST")}
        env.update(CUPS_SERVER=socket, HOME=dirs["home"], FLOPPEX_TEST_QUEUE=queue,
                   FLOPPEX_TEST_SPOOL=dirs["out"], FLOPPEX_TEST_JOBS=dirs["spool"])
        for _ in range(100):
            if os.path.exists(socket):
                break
            time.sleep(0.1)
        setup = [["lpadmin", "-p", queue, "-E", "-v", "cups-pdf:/" + queue, "-P", PPD,
                  "-o", "PageSize=A4"],
                 ["lpadmin", "-d", queue]]
        for command in setup:
            r = subprocess.run(command, env=env, capture_output=True, text=True)
            if r.returncode != 0:
                print("cannot set up the queue: " + " ".join(command) + ": " + r.stderr)
                return 1
        r = subprocess.run(["lpstat", "-d"], env=env, capture_output=True, text=True)
        print(r.stdout.strip())
        return subprocess.run(argv[1:], env=env).returncode
    finally:
        if server:
            os.killpg(server.pid, signal.SIGTERM)
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(server.pid, signal.SIGKILL)
        if os.path.exists(conf):
            os.remove(conf)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
