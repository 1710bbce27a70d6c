// floppex-cli when things go wrong around it: a full disk, devices and links as targets,
// read-only boxes, two programs on one box, the standard output failing, and the exit
// code of each kind of failure.
#include "platform/atomicfile.h"
#include "support/importbytes.h"
#include "support/printhome.h"
#include "support/runcli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace floppex::test {
namespace {

namespace fs = std::filesystem;

// A shell line in which CLI stands for floppex-cli, with stdout and stderr captured.
CliResult sh(std::string line) {
    for (auto at = line.find("CLI"); at != std::string::npos; at = line.find("CLI", at))
        line.replace(at, 3, shellQuote(FLOPPEX_CLI));
    return runShell(line);
}

std::string text(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

} // namespace

// Every file a command writes goes through the one atomic write: on a full disk (here a
// file-size limit of 0) the old file stays as it was, the message names the file and the
// reason, and the exit code is 3.
TEST(CliOutput, AFailedWriteKeepsTheOldFileAndExits3) {
    PrintHome h;
    const std::string q = shellQuote(h.box);
    struct Case {
        const char* what;
        std::string command; // OUT stands for the target
        const char* err;
    } cases[] = {
        {"labels", "labels " + q + " --type 'Sheet 3x6' --design Standard --pdf OUT",
         "The PDF file OUT could not be written: file too large"},
        {"align", "align --type 'Sheet 3x6' --pdf OUT",
         "The PDF file OUT could not be written: file too large"},
        {"report --pdf", "report " + q + " --pdf OUT",
         "The PDF file OUT could not be written: file too large"},
        {"render", "render " + q + " --design Standard --disk Games --png OUT",
         "The PNG file OUT could not be written: file too large"},
        {"report --out", "report " + q + " --out OUT", "Cannot write OUT: file too large"},
        {"import", "import " + q + " --force --out OUT", "Cannot save OUT: file too large"},
    };
    for (const auto& c : cases) {
        if (!cliRuns(c.command)) continue;
        SCOPED_TRACE(c.what);
        const std::string out = h.home.write("old.out", "the old file");
        std::string command = c.command;
        command.replace(command.find("OUT"), 3, shellQuote(out));
        // The limit binds files only, so what the command says comes back through a pipe.
        auto r = sh("( trap '' XFSZ; ulimit -f 0; CLI " + h.args(command) +
                    " 2>&1; echo \"exit $?\" ) | cat");
        std::string said = c.err;
        said.replace(said.find("OUT"), 3, out);
        EXPECT_EQ(r.out, "Error: " + said + "\nexit 3\n");
        EXPECT_EQ(text(TempDir::read(out)), "the old file");
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(h.home.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"box.box", "icons", "label.des", "label.typ", "old.out"}));
}

// An output that is one of the command's inputs (the box, the label files, the icon a label
// shows), named as it is or reached through a link, is refused: exit 1, both named, nothing
// written.
TEST(CliOutput, AnOutputThatIsAnInputIsRefused) {
    PrintHome h;
    const std::string q = shellQuote(h.box);
    fs::create_symlink(h.box, h.home.file("link.csv"));
    ASSERT_EQ(::link(h.box.c_str(), h.home.file("hard.pdf").c_str()), 0);
    const std::string des = h.home.file("label.des"), typ = h.home.file("label.typ");
    const std::string ico = h.home.file("icons/disk.ico");
    struct Case {
        std::string command; // OUT stands for the output
        std::string out, input;
    } cases[] = {
        {"report " + q + " --out OUT", h.box, h.box},
        {"report " + q + " --out OUT", h.home.file("link.csv"), h.box},
        {"report " + q + " --pdf OUT", h.home.file("hard.pdf"), h.box},
        {"labels " + q + " --type 'Sheet 3x6' --design Standard --pdf OUT", h.box, h.box},
        {"labels " + q + " --type 'Sheet 3x6' --design Standard --pdf OUT", des, des},
        {"align --type 'Sheet 3x6' --pdf OUT", typ, typ},
        {"labels " + q + " --type 'Sheet 3x6' --design Standard --pdf OUT", ico, ico},
        {"render " + q + " --design Standard --disk Games --png OUT", h.box, h.box},
        {"render " + q + " --design Standard --disk Games --png OUT", ico, ico},
        {"import " + q + " --force --out OUT", h.box, h.box},
    };
    const auto box = TempDir::read(h.box), labels = TempDir::read(des), types = TempDir::read(typ),
               icon = TempDir::read(ico);
    for (const auto& c : cases) {
        if (!cliRuns(c.command)) continue;
        std::string command = c.command;
        command.replace(command.find("OUT"), 3, shellQuote(c.out));
        SCOPED_TRACE(command);
        auto r = runCli(h.args(command));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "Error: The output " + c.out + " is the same file as the input " +
                             c.input + "; nothing was written\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(TempDir::read(h.box), box);
    EXPECT_EQ(TempDir::read(des), labels);
    EXPECT_EQ(TempDir::read(typ), types);
    EXPECT_EQ(TempDir::read(ico), icon);
    EXPECT_TRUE(fs::is_symlink(h.home.file("link.csv")));
}

// In a sticky folder everyone may write (the system's temporary folder), a link another
// user made is not written through; the writer's own link, or one in a folder that is not
// shared, or one of the folder's owner, is. Root plants the other user's links.
TEST(CliOutput, LinksAnotherUserPlantedInASharedFolderAreNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's links";
    PrintHome h;
    const std::string q = shellQuote(h.box);
    const std::string shared = h.home.file("tmp");
    fs::create_directory(shared);
    const std::string victim = h.home.write("victim/report", "the victim's file");
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, 0, 65534, false},
        {"the writer's own link", 01777, 0, 0, true},
        {"a link of the folder's owner", 01777, 65534, 65534, true},
        {"a folder that is not sticky", 0777, 0, 65534, true},
    };
    struct Command {
        std::string args; // OUT stands for the link
        std::string refused;
    } commands[] = {
        {"report " + q + " --out OUT", "Error: Cannot write OUT: "},
        {"labels " + q + " --type 'Sheet 3x6' --design Standard --pdf OUT",
         "Error: The PDF file OUT could not be written: "},
        {"render " + q + " --design Standard --disk Games --png OUT",
         "Error: The PNG file OUT could not be written: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        for (const auto& k : commands) {
            if (!cliRuns(k.args)) continue;
            SCOPED_TRACE(k.args);
            h.home.write("victim/report", "the victim's file");
            const std::string link = shared + "/out";
            fs::remove(link);
            fs::create_symlink(victim, link);
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
            std::string command = k.args;
            command.replace(command.find("OUT"), 3, shellQuote(link));
            auto r = runCli(h.args(command));
            const bool written = text(TempDir::read(victim)) != "the victim's file";
            EXPECT_EQ(written, c.followed) << r.err;
            if (c.followed) {
                EXPECT_EQ(r.code, 0) << r.err;
                continue;
            }
            std::string refused = k.refused;
            refused.replace(refused.find("OUT"), 3, link);
            EXPECT_EQ(r.code, 3);
            EXPECT_EQ(r.err, refused + kForeignLinkReason + "\n");
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
}

// An Orbilog catalogue with more disks than a box holds is imported as far as it fits; the
// rest is counted in a warning, the exit code is 2, and the box is written.
TEST(CliOutput, AnImportThatDoesNotFitSaysWhatItLeftOut) {
    TempDir dir;
    std::vector<DtaRecord> records;
    records.reserve(kMaxListItems + 10);
    for (int d = 0; d < kMaxListItems + 10; ++d)
        records.push_back({"A.TXT", "\\", "D" + std::to_string(d), "........", d, ""});
    const std::string dta = dir.write("big.dta", dtaFile(records, false));
    const std::string out = dir.file("big.box");
    auto r = runCli("import " + shellQuote(dta) + " --out " + shellQuote(out));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Warning: Not all of the catalogue could be imported: the box is full "
                     "(16380 disks), 10 disks with 10 entries left out.\n");
    auto j = nlohmann::json::parse(runCli("dump --json " + shellQuote(out)).out);
    EXPECT_EQ(j["disks"].size(), static_cast<std::size_t>(kMaxListItems));
}

// "-" is the standard output; a device (a copy of /dev/null where root may make one) is
// written into and stays a device; the standard output failing is exit code 3.
TEST(CliOutput, DevicesAndTheStandardOutput) {
    PrintHome h;
    const std::string q = shellQuote(h.box);
    auto r = sh("CLI " + h.args("report " + q + " --out -"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, sh("CLI " + h.args("report " + q)).out);
    EXPECT_NE(r.out.find("\"Games\""), std::string::npos) << r.out;
    if (kCliDraws) {
        r = sh("CLI " + h.args("render " + q + " --design Standard --disk Games --png -"));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(1, 3), "PNG");
    }
    r = sh("CLI " + h.args("import " + q + " --out -"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, text(TempDir::read(h.box)));

    std::string device = "/dev/null";
    if (::geteuid() == 0) {
        device = h.home.file("null");
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    for (const std::string& command :
         {"report " + q + " --out " + shellQuote(device),
          "import " + q + " --force --out " + shellQuote(device),
          "render " + q + " --design Standard --disk Games --png " + shellQuote(device)}) {
        if (!cliRuns(command)) continue;
        SCOPED_TRACE(command);
        r = sh("CLI " + h.args(command));
        EXPECT_EQ(r.code, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    r = sh("CLI " + h.args("dump " + q) + " >/dev/full");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "Error: The standard output could not be written: no space left on device\n");
}

// A --box link is written through to its target, a dangling one's target created; a loop
// of links is an error that creates nothing.
TEST(CliBoxes, LinkedBoxes) {
    TempDir dir;
    dir.write("disk/A.TXT", "a");
    fs::create_directory(dir.file("real"));
    fs::create_symlink(dir.file("real/b.box"), dir.file("link.box"));
    auto r = runCli("scan " + shellQuote(dir.file("disk")) + " --box " +
                    shellQuote(dir.file("link.box")) + " --title One");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.file("link.box")));
    EXPECT_TRUE(fs::is_regular_file(dir.file("real/b.box")));
    r = runCli("scan " + shellQuote(dir.file("disk")) + " --box " +
               shellQuote(dir.file("link.box")) + " --title Two");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.file("link.box")));
    EXPECT_EQ(nlohmann::json::parse(
                  runCli("dump --json " + shellQuote(dir.file("real/b.box"))).out)["disks"]
                  .size(),
              2u);

    fs::create_symlink("loop2.box", dir.file("loop1.box"));
    fs::create_symlink("loop1.box", dir.file("loop2.box"));
    r = runCli("scan " + shellQuote(dir.file("disk")) + " --box " +
               shellQuote(dir.file("loop1.box")) + " --title One");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "Error: Cannot save " + dir.file("loop1.box") +
                         ": too many levels of symbolic links\n");
    EXPECT_TRUE(fs::is_symlink(dir.file("loop1.box")));
    r = runCli("dump " + shellQuote(dir.file("loop1.box")));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Error: Unable to Read this File: " + dir.file("loop1.box") +
                         ": too many levels of symbolic links\n");
}

// A box the user may only read is read by every reading command; writing it is refused
// with the reason and exit code 3, and the box stays as it was. Root reads and writes
// anything, so root runs the commands as nobody.
TEST(CliBoxes, ReadOnlyBoxesAreReadAndNotWritten) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("disk/A.TXT", "a");
    const std::string box = dir.file("ro.box");
    ASSERT_EQ(runCli("scan " + shellQuote(dir.file("disk")) + " --box " + shellQuote(box) +
                     " --title One")
                  .code,
              0);
    ::chmod(box.c_str(), 0444);
    const auto before = TempDir::read(box);
    const std::string as =
        ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    const std::string cli = as + "CLI --home " + shellQuote(dir.path()) + " ";
    const std::string onBox = " " + shellQuote(box);
    for (const char* reading : {"dump", "free", "report", "search a.txt"}) {
        SCOPED_TRACE(reading);
        const std::string command = cli + reading;
        auto r = sh(command + onBox);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out, "");
    }
    auto r = sh(cli + "scan " + shellQuote(dir.file("disk")) + " --box " + shellQuote(box) +
                " --title Two");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "Error: Cannot save " + box + ": permission denied\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(TempDir::read(box), before);
}

// Two scans into one box take turns: the second waits, says so, and reads the box again
// once it has it, so the disk the first added stays. The first is played by this test with
// flock(1) on the box's lock file, held as floppex-cli holds it while it saves a box that
// has a disk more (Meanwhile) by a rename, as every save does.
TEST(CliBoxes, TwoWritersOfOneBoxTakeTurns) {
    if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
    TempDir dir;
    dir.write("disk/A.TXT", "a");
    const std::string box = dir.file("b.box"), later = dir.file("later.box");
    const std::string disk = shellQuote(dir.file("disk"));
    ASSERT_EQ(runCli("scan " + disk + " --box " + shellQuote(box) + " --title First").code, 0);
    fs::copy_file(box, later);
    ASSERT_EQ(runCli("scan " + disk + " --box " + shellQuote(later) + " --title Meanwhile").code,
              0);
    const std::string fifo = dir.file("said");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string qbox = shellQuote(box);
    // The waiting scan's first line, or its exit when it did not wait; the first writer
    // saves and lets go only once that line has come.
    auto r = sh("exec 9>" + shellQuote(dir.file(".b.box.lock")) + "; flock -x 9; exec 8<>" +
                shellQuote(fifo) + "; " + "{ CLI scan " + disk + " --box " + qbox +
                " --title Second 2>&8 >/dev/null; " + "echo \"exit $?\" >&8; } 9<&- & " +
                "read said <&8; echo \"$said\"; " + "cp " + shellQuote(later) + " " + qbox +
                ".new; mv " + qbox + ".new " + qbox + "; " +
                "exec 9<&-; case \"$said\" in exit*) ;; *) read done <&8; echo \"$done\";; esac");
    EXPECT_EQ(r.out, "Waiting for " + box + ": another Floppex program is changing it\nexit 0\n")
        << r.err;
    auto j = nlohmann::json::parse(runCli("dump --json " + qbox).out);
    std::vector<std::string> titles;
    for (const auto& d : j["disks"])
        titles.push_back(d["title"]);
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Meanwhile", "Second"}));
    EXPECT_FALSE(fs::exists(dir.file(".b.box.lock"))); // let go of, and removed
}

// A reader of another user holding flock on the box, or on its folder while the box does
// not exist yet, holds no writer up: the writers' lock is a lock file that only they can
// open. One that holds that lock is waited for a bounded time (--wait), and then named.
TEST(CliBoxes, NoReaderHoldsAWriterHostageAndWaitingEnds) {
    if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("disk/A.TXT", "a");
    const std::string disk = shellQuote(dir.file("disk"));
    const std::string box = dir.file("b.box");
    const std::string as =
        ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    struct Case {
        const char* what;
        std::string held; // what the reader locks
        std::string title;
    } cases[] = {
        {"the folder, no box yet", dir.path(), "One"},
        {"the box", box, "Two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader says it holds the lock, then holds it until this test lets it go.
        const std::string go = dir.file(std::string("go-") + c.title);
        std::string holder = as + "flock -s " + shellQuote(c.held);
        holder += " -c 'echo held; while [ ! -e " + go + " ]; do sleep 0.05; done'";
        FILE* reader = ::popen(holder.c_str(), "r");
        ASSERT_NE(reader, nullptr);
        char line[64] = {};
        ASSERT_NE(std::fgets(line, sizeof line, reader), nullptr);
        ASSERT_EQ(std::string(line), "held\n");
        auto r = runCli("scan " + disk + " --box " + shellQuote(box) + " --title " + c.title +
                        " --wait 0");
        dir.write(std::string("go-") + c.title, "");
        ::pclose(reader);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }

    // A writer holds it (played by flock(1) on the lock file): the scan waits a second,
    // then gives up naming it, and the box is as it was.
    const auto before = TempDir::read(box);
    FILE* writer = ::popen(("exec 2>/dev/null; flock -o " + shellQuote(dir.file(".b.box.lock")) +
                            " -c 'echo $PPID $$; exec sleep 30'")
                               .c_str(),
                           "r");
    ASSERT_NE(writer, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, writer), nullptr);
    int holderPid = 0, sleepPid = 0;
    ASSERT_EQ(std::sscanf(line, "%d %d", &holderPid, &sleepPid), 2);
    const std::string holder = std::to_string(holderPid);
    auto r = runCli("scan " + disk + " --box " + shellQuote(box) + " --title Three --wait 1");
    ::kill(sleepPid, SIGTERM);
    ::kill(holderPid, SIGTERM);
    ::pclose(writer);
    EXPECT_EQ(r.code, 3);
    passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(r.err, "Waiting for " + box + ": another Floppex program is changing it\n" +
                         "Error: Cannot save " + box + ": still locked after 1 second by flock " +
                         "(process " + holder + ", user " + me->pw_name + ")\n");
    EXPECT_EQ(TempDir::read(box), before);
}

// A folder that takes no lock file (the user may write the box, not its folder) has the
// box itself locked, through a descriptor opened for writing; the disk is appended.
TEST(CliBoxes, ABoxInAFolderTheUserCannotWriteIsStillLocked) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the box to another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("disk/A.TXT", "a");
    const std::string box = dir.file("b.box");
    const std::string disk = shellQuote(dir.file("disk"));
    ASSERT_EQ(runCli("scan " + disk + " --box " + shellQuote(box) + " --title One").code, 0);
    ASSERT_EQ(::chown(box.c_str(), 65534, 65534), 0);
    const std::string as = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    auto r = sh(as + "CLI --home " + shellQuote(dir.path()) + " scan " + disk + " --box " +
                shellQuote(box) + " --title Two");
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(runCli("dump --json " + shellQuote(box)).out);
    EXPECT_EQ(j["disks"].size(), 2u);
    // Held by another (a lock of the file, as python's lockf takes it), it is waited for.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) return;
    const std::string go = dir.file("go");
    FILE* holder = ::popen(("python3 -c 'import fcntl,os,sys,time; f=open(sys.argv[1],\"r+\"); "
                            "fcntl.lockf(f, fcntl.LOCK_EX); print(os.getpid(), flush=True); "
                            "[time.sleep(0.05) for _ in iter(lambda: os.path.exists(sys.argv[2]), "
                            "True)]' " +
                            shellQuote(box) + " " + shellQuote(go))
                               .c_str(),
                           "r");
    ASSERT_NE(holder, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, holder), nullptr);
    const std::string pid = std::to_string(std::atoi(line));
    r = sh(as + "CLI --home " + shellQuote(dir.path()) + " scan " + disk + " --box " +
           shellQuote(box) + " --title Three --wait 1");
    dir.write("go", "");
    ::pclose(holder);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("still locked after 1 second by python3 (process " + pid + ", user root)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.file(".b.box.lock")));
}

// One table of exit codes: 1 refused, 2 unreadable or damaged input, 3 output not written;
// every message names the file and the reason.
TEST(CliExitCodes, EachKindOfFailureHasItsCode) {
    PrintHome h;
    const std::string q = shellQuote(h.box);
    h.home.write("disk/A.TXT", "a");
    const std::string disk = shellQuote(h.home.file("disk"));
    // exFAT and FAT32 images are named as what they are.
    std::vector<std::uint8_t> exfat(1 << 20, 0);
    std::copy_n("\xEB\x76\x90"
                "EXFAT   ",
                11, exfat.begin());
    exfat[510] = 0x55;
    exfat[511] = 0xAA;
    const std::string exfatImage = h.home.write("exfat.img", exfat);
    const std::string fat32Image = h.home.file("fat32.img");
    const bool fat32 =
        std::system(("truncate -s 40M " + shellQuote(fat32Image) + " && mkfs.fat -F 32 " +
                     shellQuote(fat32Image) + " >/dev/null 2>&1")
                        .c_str()) == 0;
    struct Case {
        const char* what;
        std::string command;
        int code;
        std::string err; // a part of what stderr says
    } cases[] = {
        {"a title with a tab", "scan " + disk + " --box " + q + " --title 'Tab\there'", 1,
         "Error: A disk title cannot hold control characters such as a tab or a new line"},
        {"a title only trailing blanks apart",
         "scan " + disk + " --box " + q + " --title 'Games  '", 1,
         "Error: This disk title already exists"},
        {"an exFAT image", "scan " + shellQuote(exfatImage) + " --box " + q + " --title X", 2,
         exfatImage + ": an exFAT volume; only FAT12 and FAT16 disks can be read"},
        {"a FAT32 image",
         fat32 ? "scan " + shellQuote(fat32Image) + " --box " + q + " --title X" : "", 2,
         fat32Image + ": a FAT32 volume; only FAT12 and FAT16 disks can be read"},
        {"import into a missing folder",
         "import " + q + " --out " + shellQuote(h.home.file("no/x.box")), 3,
         "Error: Cannot save " + h.home.file("no/x.box") + ": no such file or directory"},
    };
    for (const auto& c : cases) {
        if (c.command.empty()) continue;
        SCOPED_TRACE(c.what);
        auto r = runCli(h.args(c.command));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A damaged label.typ is damaged input to every command that reads it.
    h.home.write("label.typ", "not a label file");
    for (const std::string& command :
         {"labels " + q + " --type 'Sheet 3x6' --design Standard --pdf " +
              shellQuote(h.home.file("l.pdf")),
          "align --type 'Sheet 3x6' --pdf " + shellQuote(h.home.file("a.pdf")),
          std::string("labeldefs")}) {
        if (!cliRuns(command)) continue;
        SCOPED_TRACE(command);
        auto r = runCli(h.args(command));
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("label.typ"), std::string::npos) << r.err;
    }
    if (!kCliDraws) return;
    h.home.write("label.des", "not a design file");
    auto r = runCli(h.args("render " + q + " --design Standard --disk Games --png " +
                           shellQuote(h.home.file("r.png"))));
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("label.des"), std::string::npos) << r.err;
}

} // namespace floppex::test
