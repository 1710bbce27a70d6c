// Report rows: collection, the five orders and their ties, the bounded insert with its
// messages, and the report file's lines.
#include "printing/reports.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Fields left out take these defaults, and since they are filled by position, an entry with a
// comment has to give its date as well. A null comment means no comment at all, which differs from
// an empty one.
struct Entry {
    const char* name;
    std::int32_t size;
    PackedDateTime dateTime = packDateTime(1994, 12, 21, 14, 5);
    const char* comment = nullptr;
    const char* directory = nullptr;
};

// Comments and directories are kept by the disk, and the file entry holds only their index, with
// -1 for none. They are therefore added to the disk before the entry that refers to them is made.
std::unique_ptr<DiskRecord> disk(const char* title, std::initializer_list<Entry> entries) {
    auto d = DiskRecord::create(title, "/h");
    for (const Entry& e : entries) {
        int c = e.comment ? d->addComment(e.comment) : -1;
        int dir = e.directory ? d->directoryIndexFor(e.directory) : -1;
        d->files.append(FileEntry::make(0x20, e.dateTime, e.size, e.name, 1, dir, c));
    }
    return d;
}

// "title:name" of each row, in list order.
std::vector<std::string> order(const StorageBox& box, ReportSort key) {
    // The checks inside the helper make every test that uses it also assert that collecting
    // succeeded without a message.
    auto rows = ReportRowList::forDestination(ReportDestination::Screen, key);
    ScriptedPort port;
    EXPECT_TRUE(collectReportRows(box, rows, port));
    EXPECT_TRUE(port.shown.empty());
    std::vector<std::string> v;
    for (const ReportRow& r : rows)
        v.push_back(std::string(r.diskTitle) + ":" + std::string(r.name));
    return v;
}

// Nine entries, of which the two with size 0 give no row. The other seven hold ties on purpose:
// the sizes 1000, 999 and 50 occur twice each, README.TXT is on both disks, and three files share
// the date 5 March 1993 with different times.
StorageBox twoDisks() {
    StorageBox box;
    box.path = "/b/main.box";
    box.disks.append(disk("A", {{"README.TXT", 50, packDateTime(1993, 3, 5, 23, 0)},
                                {"MAKEFILE", 1000, packDateTime(1990, 1, 1)},
                                {"SUBDIR", 0},
                                {"PROG.COM", 999, packDateTime(1993, 3, 5, 1, 0)},
                                {"_START.BAT", 1000, packDateTime(1995, 6, 1)}}));
    box.disks.append(disk("b", {{"PROG.C", 7, packDateTime(1993, 3, 5, 12, 0)},
                                {"AUTOEXEC.BAT", 999, packDateTime(1991, 2, 2)},
                                {"EMPTY.TXT", 0},
                                {"README.TXT", 50, packDateTime(1980, 1, 1)}}));
    return box;
}

} // namespace

// A row goes in front of the rows whose key equals its own, so ties end up in the reverse of the
// order they were read. By size, Makefile is read before _start.bat, both with 1000, and is listed
// after it. The catalogue order has no key and keeps the rows as they were read.
TEST(Reports, FiveOrdersWithLaterRowsBeforeEqualKeys) {
    StorageBox box = twoDisks();
    struct Case {
        ReportSort key;
        std::vector<std::string> rows;
    } cases[] = {
        // Names ignore case; a-z count as A-Z, so "_" (0x5F) sorts after the letters.
        {ReportSort::Name,
         {"b:Autoexec.bat", "A:Makefile", "b:Prog.c", "A:Prog.com", "b:Readme.txt", "A:Readme.txt",
          "A:_start.bat"}},
        // No extension (three blanks) first; .c before .com; then the name.
        {ReportSort::Extension,
         {"A:Makefile", "b:Autoexec.bat", "A:_start.bat", "b:Prog.c", "A:Prog.com", "b:Readme.txt",
          "A:Readme.txt"}},
        {ReportSort::Size,
         {"b:Prog.c", "b:Readme.txt", "A:Readme.txt", "b:Autoexec.bat", "A:Prog.com",
          "A:_start.bat", "A:Makefile"}},
        // The time of day is ignored: the three rows of 5 March 1993 stand in reverse order.
        {ReportSort::Date,
         {"b:Readme.txt", "A:Makefile", "b:Autoexec.bat", "b:Prog.c", "A:Prog.com", "A:Readme.txt",
          "A:_start.bat"}},
        // Disk title ignoring case, then the name.
        {ReportSort::Disk,
         {"A:Makefile", "A:Prog.com", "A:Readme.txt", "A:_start.bat", "b:Autoexec.bat", "b:Prog.c",
          "b:Readme.txt"}},
        {ReportSort::Catalogue,
         {"A:Readme.txt", "A:Makefile", "A:Prog.com", "A:_start.bat", "b:Prog.c", "b:Autoexec.bat",
          "b:Readme.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        EXPECT_EQ(order(box, c.key), c.rows);
    }
}

// The name is shown with only its first letter as a capital, and an extension, comment or
// directory that is missing stays unset instead of becoming an empty text.
TEST(Reports, RowFieldsAndSortTexts) {
    auto d = disk("Games", {{"README.TXT", 5, 0, "Nice", "\\DOCS"}, {"MAKEFILE", 9}});
    ReportRow r = ReportRow::make(*d, d->files[0]);
    EXPECT_EQ(r.name, "Readme.txt");
    ASSERT_TRUE(r.extension);
    EXPECT_EQ(*r.extension, ".txt");
    ASSERT_TRUE(r.comment);
    EXPECT_EQ(*r.comment, "Nice");
    ASSERT_TRUE(r.directory);
    EXPECT_EQ(*r.directory, "\\DOCS");
    // A sort text is the first key, a tab and the name, so one comparison covers both. The tab is
    // lower than any printable character, which puts ".c" before ".com".
    EXPECT_EQ(r.diskSortText.view(), "Games\tReadme.txt");
    EXPECT_EQ(r.extensionSortText.view(), ".txt\tReadme.txt");
    ReportRow m = ReportRow::make(*d, d->files[1]);
    EXPECT_FALSE(m.extension);
    EXPECT_FALSE(m.comment);
    EXPECT_FALSE(m.directory);
    // Without an extension three blanks stand in its place; a blank is lower than the point, so
    // these rows come first.
    EXPECT_EQ(m.extensionSortText.view(), "   \tMakefile");

    // The sort texts keep 33 and 17 characters.
    auto longOne = disk("Twenty characters!!!", {{"ABCDEFGH.XYZ", 1}});
    ReportRow l = ReportRow::make(*longOne, longOne->files[0]);
    EXPECT_EQ(l.diskSortText.view(), "Twenty characters!!!\tAbcdefgh.xyz");
    EXPECT_EQ(l.extensionSortText.view(), ".xyz\tAbcdefgh.xyz");
}

// The test is for a size other than 0, not for a size above 0. The second disk joins the first in
// the same box, whose entries still add nothing.
TEST(Reports, OnlyEntriesOfSizeOtherThanZero) {
    StorageBox box;
    box.disks.append(disk("Dirs", {{"DOS", 0}, {"EMPTY.TXT", 0}}));
    EXPECT_TRUE(order(box, ReportSort::Disk).empty());
    // A negative size is not 0 and is reported.
    box.disks.append(disk("Odd", {{"NEG.DAT", -5}}));
    EXPECT_EQ(order(box, ReportSort::Size), std::vector<std::string>{"Odd:Neg.dat"});
}

// The callback is called for the entries of size 0 as well, so it meets 9 entries while the list
// takes 7 rows.
TEST(Reports, TheCollectorSeesEveryEntryMetUntilItStops) {
    StorageBox box = twoDisks();
    auto rows = ReportRowList::forDestination(ReportDestination::Screen, ReportSort::Name);
    ScriptedPort port;
    int met = 0;
    EXPECT_TRUE(
        collectReportRows(box, rows, port, [&met](const DiskRecord&, const FileEntry&) { ++met; }));
    EXPECT_EQ(met, 9);
    EXPECT_EQ(rows.size(), 7);
}

// Two disks of 9000 files offer 18000 rows, more than the list may hold. The first disk fits whole
// and the second up to its 7380th file. The rows accepted so far stay in the list, still in order,
// so the caller has a partial report although the result is false.
TEST(Reports, BoundedInsertStopsAt16380RowsWithTheFileLimitMessage) {
    StorageBox box;
    for (int d = 0; d < 2; ++d) {
        auto dk = DiskRecord::create("D" + std::to_string(d), "/h");
        for (int i = 0; i < 9000; ++i)
            dk->files.append(
                FileEntry::make(0, 0, 1 + i, "F" + std::to_string(i) + ".TXT", 1, -1, -1));
        box.disks.append(std::move(dk));
    }
    auto rows = ReportRowList::forDestination(ReportDestination::File, ReportSort::Size);
    ScriptedPort port;
    int met = 0;
    EXPECT_FALSE(
        collectReportRows(box, rows, port, [&met](const DiskRecord&, const FileEntry&) { ++met; }));
    EXPECT_EQ(rows.size(), 16380);
    // The callback runs before the insert, so it has also seen the entry whose row was refused.
    EXPECT_EQ(met, 16381); // collecting ends at the refused row
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Please start a new box");
    EXPECT_EQ(port.shown[0].caption, "File Limit Exceeded (16,340 files)");
    EXPECT_EQ(port.shown[0].owner, Owner::None);
    EXPECT_EQ(port.shown[0].buttons, Buttons::Ok);
    // The second disk repeats the sizes of the first, so neighbours may be equal and the check
    // allows that.
    for (int i = 1; i < rows.size(); ++i)
        ASSERT_LE(rows[i - 1].size, rows[i].size);
}

// The memory test is asked only when the list is full and has to grow. It refuses here from the
// beginning, yet the first 100 rows go in without a question. The size it is given is that of the
// whole enlarged list, not of the added part.
TEST(Reports, MemoryRefusalAndTheMessageChosenByCount) {
    // The screen list is full at 100; the memory test asks for (100 + 50) x 100 bytes.
    std::size_t asked = 0;
    auto rows = ReportRowList::forDestination(ReportDestination::Screen, ReportSort::Name,
                                              [&asked](std::size_t bytes) {
                                                  asked = bytes;
                                                  return false;
                                              });
    auto d = disk("D", {{"A.TXT", 1}});
    ReportRow row = ReportRow::make(*d, d->files[0]);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(rows.tryInsert(row), InsertOutcome::Inserted);
    EXPECT_EQ(rows.tryInsert(row), InsertOutcome::RefusedMemory);
    EXPECT_EQ(asked, 15000u);
    ScriptedPort port;
    // The plain insert only returns its outcome; the bounded one turns a refusal into a message
    // and a false result. The list keeps its 100 rows in both cases.
    EXPECT_FALSE(boundedInsert(rows, row, port));
    EXPECT_EQ(rows.size(), 100);
    EXPECT_EQ(port.lastText(), "Partial Report Complete");
    EXPECT_EQ(port.lastCaption(), "Windows is out of memory");

    // File rectangles count 72 bytes per row and grow by 10.
    ReportRowList rect(ReportSort::Name, 20, 10, 72, [&asked](std::size_t b) {
        asked = b;
        return false;
    });
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(rect.tryInsert(row), InsertOutcome::Inserted);
    EXPECT_EQ(rect.tryInsert(row), InsertOutcome::RefusedMemory);
    EXPECT_EQ(asked, 30u * 72u);

    // The message is chosen from the row count alone, and the change lies between 16378 and 16379,
    // one row before the list is full.
    struct Case {
        int count;
        const char* text;
        const char* caption;
    } cases[] = {{16378, "Partial Report Complete", "Windows is out of memory"},
                 {16379, "Please start a new box", "File Limit Exceeded (16,340 files)"},
                 {16380, "Please start a new box", "File Limit Exceeded (16,340 files)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MessageRequest m = rowRefusalMessage(c.count);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.caption, c.caption);
        EXPECT_EQ(m.owner, Owner::None);
    }
}

// A line holds name, size, date, time, directory, disk title and comment, and ends with a carriage
// return and line feed. A missing directory or comment leaves its place empty without quotes,
// while an empty comment is written as a pair of quotes. Quotes inside a text are doubled and
// backslashes stay single. A date of 0 gives a blank in quotes, and its time reads 12:00 am.
TEST(Reports, FileLines) {
    struct Case {
        const char* name;
        Entry entry;
        const char* line;
    } cases[] = {
        {"no directory, no comment",
         {"README.TXT", 1234, packDateTime(1993, 3, 5, 9, 30)},
         "\"Readme.txt\",\"1234 Bytes\",\"Mar 5,1993\",\"9:30 am\",,\"Disk 1\",\r\n"},
        {"all fields",
         {"GAME.EXE", 5, packDateTime(1994, 12, 21, 14, 5), "Fun", "\\GAMES"},
         "\"Game.exe\",\"5 Bytes\",\"Dec 21,1994\",\"2:05 pm\",\"\\GAMES\",\"Disk 1\",\"Fun\"\r\n"},
        {"quotes doubled",
         {"A.TXT", 1, 0, "a \"big\" one", "\\"},
         "\"A.txt\",\"1 Bytes\",\" \",\"12:00 am\",\"\\\",\"Disk 1\",\"a \"\"big\"\" one\"\r\n"},
        {"empty comment record",
         {"B.TXT", -7, 0, ""},
         "\"B.txt\",\"-7 Bytes\",\" \",\"12:00 am\",,\"Disk 1\",\"\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = disk("Disk 1", {c.entry});
        EXPECT_EQ(reportFileLine(ReportRow::make(*d, d->files[0]), DateOrder::MonthFirst), c.line);
    }
    // The day-first form changes more than the order: it has a blank before the year instead of
    // the comma.
    auto d = disk("Disk 1", {{"A.TXT", 1, packDateTime(1993, 3, 5)}});
    EXPECT_EQ(reportFileLine(ReportRow::make(*d, d->files[0]), DateOrder::DayFirst),
              "\"A.txt\",\"1 Bytes\",\"5 Mar 1993\",\"12:00 am\",,\"Disk 1\",\r\n");
}

// One port serves all three reports, so the single message at the end also shows that the two
// successful ones said nothing.
TEST(Reports, ReportFileIsWrittenWholeOrReported) {
    TempDir dir;
    StorageBox box = twoDisks();
    ScriptedPort port;
    // The target already exists and is longer than the new report, so the report has to replace
    // what is there.
    std::string path = dir.write("old.asc", std::string(5000, 'x'));
    ASSERT_TRUE(writeReportFile(box, ReportSort::Size, path, DateOrder::MonthFirst, port));
    auto bytes = TempDir::read(path);
    std::string text(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with that line. The smallest file, 7 bytes, leads the report by size.
    EXPECT_EQ(text.rfind("\"Prog.c\",\"7 Bytes\",\"Mar 5,1993\",\"12:00 pm\",,\"b\",\r\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    EXPECT_TRUE(port.shown.empty());

    // An empty report is an empty file.
    StorageBox empty;
    ASSERT_TRUE(writeReportFile(empty, ReportSort::Disk, dir.file("empty.asc"),
                                DateOrder::MonthFirst, port));
    EXPECT_TRUE(TempDir::read(dir.file("empty.asc")).empty());

    // A folder that does not exist: reported, nothing written.
    EXPECT_FALSE(writeReportFile(box, ReportSort::Disk, dir.file("no/such/r.asc"),
                                 DateOrder::MonthFirst, port));
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "Error");
    EXPECT_NE(port.shown[0].text.find(dir.file("no/such/r.asc")), std::string::npos);
}

// The port has no answer for the first request, which counts as a cancelled dialog: the result is
// false, but the request itself is recorded and can be checked. The dialog opens on the directory
// with a closing slash and no file name.
TEST(Reports, FileDestinationAsksForTheFile) {
    TempDir dir;
    StorageBox box = twoDisks();
    ScriptedPort port;
    EXPECT_FALSE(
        runFileReport(box, ReportSort::Name, dir.path(), DateOrder::MonthFirst, port)); // cancelled
    ASSERT_EQ(port.fileRequests.size(), 1u);
    EXPECT_EQ(port.fileRequests[0].kind, FileKind::Report);
    EXPECT_EQ(port.fileRequests[0].path, dir.path() + "/");
    // The answer is queued before the second call, which takes it as the chosen file.
    port.fileAnswers.push_back(dir.file("r.asc"));
    EXPECT_TRUE(runFileReport(box, ReportSort::Name, dir.path(), DateOrder::MonthFirst, port));
    auto bytes = TempDir::read(dir.file("r.asc"));
    // The first field with its quotes and comma is 15 characters long: 12 for the name, 2 quotes
    // and the comma.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, 15), "\"Autoexec.bat\",");
}

// The names must match in case as well: "disk" is known, while "Disk" gives no value.
TEST(Reports, SortNames) {
    EXPECT_EQ(reportSortFromName("ext"), ReportSort::Extension);
    EXPECT_EQ(reportSortFromName("disk"), ReportSort::Disk);
    EXPECT_FALSE(reportSortFromName("Disk"));
}
