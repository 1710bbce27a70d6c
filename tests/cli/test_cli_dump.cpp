// floppex-cli dump on boxes built byte by byte: results, messages and exit codes.
#include "catalogue/boxfile.h"
#include "platform/charset.h"
#include "support/boxbytes.h"
#include "support/runcli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace floppex;
using namespace floppex::test;

namespace {

// Builds the box that the tests below cut, patch and print. Its comment holds é as the single byte
// 0xE9, which the JSON must give as the two UTF-8 bytes C3 A9.
std::vector<std::uint8_t> oneDiskBox() {
    DiskList disks(100, 50);
    auto d = oneFileDisk();
    d->comment = "Caf\xE9 disk"; // Windows-1252 é
    disks.append(std::move(d));
    return encodeDiskList(disks);
}

} // namespace

TEST(CliDump, JsonOfTheOneFileBox) {
    TempDir dir;
    auto bytes = oneDiskBox();
    // The cut at 250 and the patch at 172 in the next test count on this layout; a different size
    // here means those offsets need to be looked at again.
    ASSERT_EQ(bytes.size(), 287u);
    auto path = dir.write("one.box", bytes);
    auto r = runCli("dump --json " + shellQuote(path));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], "current");
    ASSERT_EQ(j["disks"].size(), 1u);
    const auto& d = j["disks"][0];
    EXPECT_EQ(d["title"], "Disk 1");
    EXPECT_EQ(d["comment"], "Caf\xC3\xA9 disk");
    EXPECT_EQ(d["icon"], "/home/me/icons/none.ico");
    EXPECT_EQ(d["free"], 1457664);
    EXPECT_EQ(d["entry"], packDateTime(1994, 12, 21, 14, 5));
    // The indexes point into the lists checked below: dir 0 is the first of dirs, the root "\",
    // and comment -1 means none, which is why comments is empty.
    EXPECT_EQ(d["files"][0],
              nlohmann::json::parse(R"({"name":"Readme.txt","attr":32,"datetime":)" +
                                    std::to_string(packDateTime(1993, 3, 5, 9, 30)) +
                                    R"(,"size":1234,"depth":1,"dir":0,"comment":-1})"));
    EXPECT_EQ(d["comments"], nlohmann::json::array());
    EXPECT_EQ(d["dirs"], nlohmann::json::array({"\\"}));
}

// Runs dump on one readable box and four that fail, comparing exit code, standard error and
// standard output. In err, {} holds the place of the box's path, known only once the temporary
// folder exists. The empty box carries 0x64 and 0x32, the same 100 and 50 that oneDiskBox gives
// its list.
TEST(CliDump, MessagesAndExitCodes) {
    TempDir dir;
    auto good = oneDiskBox();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int code;
        const char* err;
    } cases[] = {
        {"empty.box", {0x32, 0, 0, 0, 0x64, 0, 0x32, 0}, 0, ""},
        {"cut.box", std::vector<std::uint8_t>(good.begin(), good.begin() + 250), 2,
         "Read beyond end of stream: This File is corrupted, Please use backup: {}\n"},
        {"alien.box",
         [&] {
             auto b = good;
             // Overwrites a type number inside the good box with one that is not registered; the
             // length stays right, so the failure is the unknown type and not an early end.
             putLe16(b, 172, 4242);
             return b;
         }(),
         2, "Get of unregistered object type: This File is corrupted, Please use backup: {}\n"},
        {"text.box",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         2,
         "Error: Unable to Read this File: {}: not a storage box\n"},
        {"missing.box", {}, 2, "Error: Unable to Read this File: {}: no such file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No bytes means no file is written, which is how missing.box comes to be missing.
        if (!c.bytes.empty()) dir.write(c.name, c.bytes);
        auto r = runCli("dump --json " + shellQuote(dir.file(c.name)));
        EXPECT_EQ(r.code, c.code);
        // Every message names the file it is about.
        std::string err = c.err;
        if (auto at = err.find("{}"); at != std::string::npos) err.replace(at, 2, dir.file(c.name));
        EXPECT_EQ(r.err, err);
        // A box that fails gives no output at all, not even the start of a document, though
        // cut.box has 250 good bytes before its end.
        if (c.code == 0)
            EXPECT_EQ(nlohmann::json::parse(r.out),
                      nlohmann::json::parse(R"({"format":"current","disks":[]})"));
        else
            EXPECT_EQ(r.out, "");
    }
}

TEST(CliDump, TextFormFollowsTheDateOrderSetting) {
    TempDir dir;
    auto path = dir.write("one.box", oneDiskBox());
    // iDate=1 asks for day before month, so March 5 is expected as "5 Mar 1993".
    auto profile = dir.write("win.ini", "[intl]\niDate=1\n");
    auto r = runCli("--profile " + shellQuote(profile) + " dump " + shellQuote(path));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Disk: Disk 1"), std::string::npos);
    EXPECT_NE(r.out.find("Readme.txt  \t0x20\t1234 Bytes\t1\t5 Mar 1993\t9:30 am\t\\\t\n"),
              std::string::npos)
        << r.out;
    // The disk has 1457664 bytes free, and K counts thousands here: dividing by 1024 would give
    // 1423.
    EXPECT_NE(r.out.find("1457 K Bytes Free"), std::string::npos);
}

// Wrong usage exits with 1, apart from the 2 of a box that cannot be read.
TEST(CliDump, UsageErrors) {
    EXPECT_EQ(runCli("").code, 1);
    EXPECT_EQ(runCli("dump").code, 1);
    EXPECT_EQ(runCli("frobnicate").code, 1);
    auto v = runCli("--version");
    EXPECT_EQ(v.code, 0);
    // rfind with position 0 can only match at the very start, so this checks how the output
    // begins.
    EXPECT_EQ(v.out.rfind("floppex-cli " FLOPPEX_VERSION "\nCopyright (C) ", 0), 0u) << v.out;
    EXPECT_NE(v.out.find("GNU GPL version 3 or later"), std::string::npos) << v.out;
    auto h = runCli("--help");
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("dump"), std::string::npos);
}

// The JSON is written as it goes; its bytes are those of the document laid out whole by a
// JSON library with an indent of two, for every kind of text and for empty lists.
TEST(CliDump, JsonStreamedIsTheIndentedDocumentByteForByte) {
    DiskList disks(100, 50);
    auto odd = oneFileDisk();
    odd->title = "Quote\" back\\slash";
    // Covers the control characters with a short escape, those without one, 0x7F, and bytes above
    // 0x7F that must go through Windows-1252. The space after \x7F ends that escape, which would
    // otherwise take in the "be" of "bell" as hex digits.
    odd->comment = "tab\there\x01\x1F\x7F bell\b ff\f cr\r lf\n \x80\xE9\xFF";
    int c = odd->addComment("/slash and \"quoted\"");
    odd->files.append(FileEntry::make(0x10, 0, 0, "SUB", 1, 0, -1));
    // The entry refers to the folder and comment by index, so the comment is added first and its
    // index kept in c. The size of -5 checks that negative numbers keep their sign, as does the
    // free space of -1 below.
    odd->files.append(FileEntry::make(0x20, 0, -5, "A.TXT", 2, odd->directoryIndexFor("\\SUB"), c));
    disks.append(std::move(odd));
    auto bare = DiskRecord::create("Empty", "/home/me");
    bare->freeSpace = -1;
    disks.append(std::move(bare));

    auto reference = [](const DiskList& list) {
        // ordered_json keeps the keys in the order they are set; the plain json type sorts them,
        // and the comparison byte for byte would fail.
        nlohmann::ordered_json j;
        j["format"] = "current";
        auto all = nlohmann::ordered_json::array();
        for (const auto& d : list) {
            nlohmann::ordered_json dj;
            dj["title"] = cp1252ToUtf8(d->title.view());
            dj["comment"] = cp1252ToUtf8(d->comment.view());
            dj["icon"] = cp1252ToUtf8(d->iconFile.view());
            dj["free"] = d->freeSpace;
            dj["entry"] = d->entryDate;
            dj["update"] = d->updateDate;
            // Made as an array from the start, because a list without items must print as [] and
            // an untouched value would print as null.
            auto files = nlohmann::ordered_json::array();
            for (const auto& e : d->files)
                files.push_back({{"name", cp1252ToUtf8(e.name.view())},
                                 {"attr", e.attribute},
                                 {"datetime", e.dateTime},
                                 {"size", e.size},
                                 {"depth", e.depth},
                                 {"dir", e.directoryIndex},
                                 {"comment", e.commentIndex}});
            dj["files"] = files;
            auto comments = nlohmann::ordered_json::array();
            for (const auto& k : d->comments)
                comments.push_back(cp1252ToUtf8(k.text.view()));
            dj["comments"] = comments;
            auto dirs = nlohmann::ordered_json::array();
            for (const auto& r : d->directories)
                dirs.push_back(cp1252ToUtf8(r.path.view()));
            dj["dirs"] = dirs;
            all.push_back(dj);
        }
        j["disks"] = all;
        return j.dump(2) + "\n";
    };

    TempDir dir;
    const std::string expected = reference(disks);
    auto r = runCli("dump --json " + shellQuote(dir.write("odd.box", encodeDiskList(disks))));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(expected.find("\\u0001\\u001f\x7F bell\\b ff\\f cr\\r lf\\n \xE2\x82\xAC"),
              std::string::npos);
    EXPECT_EQ(r.out, expected);
    auto none = runCli("dump --json " +
                       shellQuote(dir.write("none.box", encodeDiskList(DiskList(100, 50)))));
    EXPECT_EQ(none.out, reference(DiskList(100, 50)));
}
