// Find: the scan of a box file in pieces and threads gives the hits of the box read whole,
// damaged files included; the columns, lines and CSV of a hit.
#include "listings/find.h"

#include "catalogue/boxfile.h"
#include "catalogue/stream.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <random>

using namespace floppex;
using floppex::test::TempDir;

namespace {

// Disks of random entries: directories, archives followed by their members, comments.
DiskList randomDisks(std::mt19937& rnd, int disks) {
    // The generator is passed in by reference and seeded by the caller, so each test works on its
    // own repeatable set of disks.
    DiskList list(100, 50);
    auto pick = [&](std::string_view from) { return from[rnd() % from.size()]; };
    for (int d = 0; d < disks; ++d) {
        auto disk = DiskRecord::create("Disk " + std::to_string(d), "/h");
        // Both folders are entered before any file, since the entries below draw directory index 0
        // or 1 without asking for it.
        disk->directoryIndexFor("\\");
        disk->directoryIndexFor("\\GAMES\\");
        for (int c = 0; c < 5; ++c)
            disk->addComment(std::string("Nice ") + pick("gGaAmMeE") + pick("gGaAmMeE") + " " +
                             std::to_string(rnd() % 100));
        // The count runs from 0 to 299, so a disk without entries can occur among the others.
        const int entries = int(rnd() % 300);
        for (int i = 0; i < entries; ++i) {
            std::string name;
            for (int n = 1 + int(rnd() % 8); n > 0; --n)
                name += pick("ABEGMZ");
            name += rnd() % 3 ? ".TXT" : ".ZIP";
            // The member bit is drawn for each entry on its own, a quarter of the time, whatever
            // the entry before it is. Even the first entry of a disk can be a member.
            std::uint8_t attribute = rnd() % 4 == 0 ? 0x60 : 0x20;
            int comment = rnd() % 5 == 0 ? int(rnd() % 5) : -1;
            disk->files.append(FileEntry::make(
                attribute, packDateTime(1985 + int(rnd() % 20), 1 + int(rnd() % 12), 1),
                int(rnd() % 100000), name, 1, int(rnd() % 2), comment));
        }
        list.append(std::move(disk));
    }
    return list;
}

// Each hit as one line: disk, entry, folder, comment, name.
std::string line(const FindHit& h) {
    // The disk and entry numbers lead the line, so hits with equal names stay distinct and a hit
    // out of order shows up in a comparison.
    return std::to_string(h.diskIndex) + ":" + std::to_string(h.entryIndex) + " " + h.folder() +
           " " + std::string(h.comment()) + " " + std::string(h.name());
}

// Each hit is turned into text as it is added, so the batch keeps nothing that refers to the disk
// or the records after the call.
class Lines : public FindBatch {
public:
    void add(const FindHit& hit) override { lines.push_back(line(hit)); }
    void clear() override { lines.clear(); }
    std::vector<std::string> lines;
};

struct FileRun {
    FileFind outcome;
    std::vector<std::string> lines;
    int batches = 0;
};

// Runs the threaded scan and gathers its batches into one list. The query has to be one that
// parses, since the matcher is built from it right after the check. With stopAfter left at -1 the
// scan runs to its end.
FileRun findInFile(const std::string& path, const std::string& query, int threads,
                   std::size_t piece, int stopAfter = -1) {
    QueryParse p = parseQuery(query);
    EXPECT_TRUE(p.ok()) << query;
    QueryMatcher m(*p.query);
    FileRun run;
    FileFindWork work;
    work.threads = threads;
    work.pieceBytes = piece;
    work.makeBatch = [] { return std::make_unique<Lines>(); };
    work.deliver = [&](FindBatch& b) {
        // The cast holds because makeBatch above makes nothing but Lines. The lines are appended
        // without a lock, which counts on batches being delivered one at a time, and in file order
        // for the comparisons with the whole box.
        auto& l = static_cast<Lines&>(b).lines;
        run.lines.insert(run.lines.end(), l.begin(), l.end());
        // The batch is counted after its lines are kept, so the one that stops the scan is still
        // part of the result. With stopAfter 2 the first call returns true and the second false;
        // -1 is never reached, as the count starts at 1.
        return ++run.batches != stopAfter;
    };
    run.outcome = findInBoxFileParallel(path, m, work);
    return run;
}

std::vector<std::string> findInMemory(const StorageBox& box, const std::string& query) {
    QueryParse p = parseQuery(query);
    QueryMatcher m(*p.query);
    std::vector<std::string> lines;
    // The callback's value tells the search whether to go on, hence the true after the comma.
    findInBox(box, m, [&](const FindHit& h) { return lines.push_back(line(h)), true; });
    return lines;
}

// The queries differ in what they need beyond the entry itself: the comment, the disk title, or,
// for in:archives dir:zip, the archive in front of a member. Each must give more than ten hits on
// the random disks, which the test checks.
const char* const kQueries[] = {"*.TXT",
                                "nice",
                                "in:archives dir:zip",
                                "-*.TXT | size:<500",
                                "re:/^[ab]+\\./ comment:nice",
                                "disk:re:/[13]$/ ext:zip"};

} // namespace

TEST(FindFile, PiecesAndThreadsGiveTheHitsOfTheBoxReadWhole) {
    std::mt19937 rnd(25);
    TempDir dir;
    DiskList disks = randomDisks(rnd, 80);
    const std::string path = dir.write("random.box", encodeDiskList(disks));
    StorageBox box;
    box.path = path;
    ASSERT_TRUE(readBoxFile(box, {}).ok());
    for (const char* q : kQueries) {
        SCOPED_TRACE(q);
        std::vector<std::string> whole = findInMemory(box, q);
        // Without enough hits, two empty lists could agree and prove nothing.
        EXPECT_GT(whole.size(), 10u);
        // An entry takes 29 bytes in the file, so a piece of 700 bytes has room for about 24 of
        // them, while a disk may hold up to 299, or 8671 bytes. The small size thus cuts the file
        // far finer than its larger disks, and 20000 has room for the entries of two of the
        // largest.
        for (int threads : {1, 3})
            for (std::size_t piece : {std::size_t(700), std::size_t(20000), std::size_t(0)}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " +
                             std::to_string(piece));
                FileRun run = findInFile(path, q, threads, piece);
                EXPECT_EQ(run.outcome, FileFind::Done);
                EXPECT_EQ(run.lines, whole);
            }
    }
    // A box without disks, and files that are no box of the current format.
    DiskList none(100, 50);
    EXPECT_EQ(findInFile(dir.write("empty.box", encodeDiskList(none)), "*", 3, 0).outcome,
              FileFind::Done);
    // The first path was never written and the second is the folder itself. Both give NotCurrent,
    // the same outcome as a file whose bytes are no box, and not Damaged.
    EXPECT_EQ(findInFile(dir.file("missing.box"), "*", 3, 0).outcome, FileFind::NotCurrent);
    EXPECT_EQ(findInFile(dir.path(), "*", 3, 0).outcome, FileFind::NotCurrent);
    EXPECT_EQ(
        findInFile(dir.write("text.box", std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                   "*", 3, 0)
            .outcome,
        FileFind::NotCurrent);
}

// The disks that reading a box's file one disk at a time gets to before a fault, searched.
std::vector<std::string> findDiskByDisk(const std::vector<std::uint8_t>& bytes,
                                        const std::string& query, bool& whole) {
    QueryMatcher m(*parseQuery(query).query);
    std::vector<std::string> lines;
    InStream in(bytes);
    BoxDiskReader reader(in);
    DiskRecord disk;
    std::span<const std::uint8_t> records;
    FindHit hit;
    // One DiskRecord serves the whole loop and is filled anew by each call of next, so a hit is
    // valid only until then. That is why it is turned into a line inside the callback.
    hit.disk = &disk;
    for (int d = 0; reader.next(disk, records); ++d) {
        // beginDisk has to come before the disk's records are scanned, and a false answer skips
        // them. The continue still passes through ++d, so skipped disks are counted and the disk
        // numbers stay those of the file.
        if (!m.beginDisk(disk)) continue;
        hit.diskIndex = d;
        m.scanRecords(records, [&](std::size_t i, const EntryView& e, const EntryView* archive) {
            hit.entryIndex = int(i);
            hit.entry = e;
            hit.archive = archive;
            return lines.push_back(line(hit)), true;
        });
    }
    // The loop ends in the same way at the end of the box and at a fault; only the stream's state
    // tells them apart.
    whole = in.ok();
    return lines;
}

TEST(FindFile, ADamagedFileGivesTheHitsOfTheDisksReadBeforeTheFault) {
    std::mt19937 rnd(1994);
    TempDir dir;
    DiskList disks = randomDisks(rnd, 30);
    const std::vector<std::uint8_t> bytes = encodeDiskList(disks);
    // Cut short at random places, and a byte changed at random places (a type number, a
    // count, a name): the hits are those of the disks read before the fault.
    int damaged = 0, hits = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::uint8_t> b = bytes;
        // Both kinds of damage spare the first 8 bytes. Odd rounds cut the file to between 8 bytes
        // and one less than its full length. Even rounds XOR one byte with 1 to 255, never 0, so
        // the byte really changes.
        if (round % 2)
            b.resize(8 + rnd() % (bytes.size() - 8));
        else
            b[8 + rnd() % (bytes.size() - 8)] ^= std::uint8_t(1 + rnd() % 255);
        const std::string path = dir.write("damaged.box", b);
        bool whole = false;
        const std::vector<std::string> expected = findDiskByDisk(b, "*.TXT | *.ZIP", whole);
        for (int threads : {1, 3}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(threads));
            FileRun run = findInFile(path, "*.TXT | *.ZIP", threads, 3000);
            // A changed byte may leave the file readable, for instance inside a name. The expected
            // outcome is therefore taken from the reading disk by disk and not assumed to be
            // Damaged.
            EXPECT_EQ(run.outcome, whole ? FileFind::Done : FileFind::Damaged);
            EXPECT_EQ(run.lines, expected);
        }
        damaged += !whole;
        hits += int(expected.size());
    }
    // More than a third of the rounds must end in a fault, and the disks before the faults must
    // yield plenty of hits, or the comparisons above would have had little to compare.
    EXPECT_GT(damaged, 20);
    EXPECT_GT(hits, 10000);
}

TEST(FindFile, DeliverStopsTheScan) {
    std::mt19937 rnd(7);
    TempDir dir;
    DiskList disks = randomDisks(rnd, 40);
    const std::string path = dir.write("box.box", encodeDiskList(disks));
    FileRun all = findInFile(path, "*.TXT", 3, 5000);
    FileRun first = findInFile(path, "*.TXT", 3, 5000, 2);
    EXPECT_EQ(first.outcome, FileFind::Stopped);
    EXPECT_EQ(first.batches, 2);
    // This has to stop the test on failure: the comparison below reads as many lines from the full
    // run as the stopped run has, and needs them to exist.
    ASSERT_LT(first.lines.size(), all.lines.size());
    EXPECT_TRUE(std::equal(first.lines.begin(), first.lines.end(), all.lines.begin()));
}

TEST(FindFile, AHitsColumnsLineAndCsv) {
    auto d = DiskRecord::create("Games", "/h");
    d->directoryIndexFor("\\");
    d->directoryIndexFor("\\UTIL\\");
    int c = d->addComment("Say \"hi\"\x1b[2J"); // a control character comes out as \xHH
    d->files.append(
        FileEntry::make(0x20, packDateTime(1994, 6, 15, 10, 30, 8), 40000, "PKZIP.ZIP", 1, 1, -1));
    d->files.append(
        FileEntry::make(0x60, packDateTime(1993, 1, 2, 23, 59, 58), 12, "README.TXT", 1, 0, c));
    StorageBox box;
    box.path = "/home/me/boxes/main.box";
    box.disks.append(std::move(d));
    std::vector<std::string> texts, csv;
    QueryMatcher m(*parseQuery("*.*").query);
    findInBox(box, m, [&](const FindHit& hit) {
        // The fields are taken from the hit once and serve both outputs, which then differ only in
        // form: the line has the date in the chosen order and no seconds, the CSV has 1994-06-15
        // and 10:30:08.
        FindFields f = FindFields::of(hit);
        std::string t, c;
        appendFindLine(t, f, DateOrder::MonthFirst);
        appendFindCsv(c, f);
        texts.push_back(t);
        csv.push_back(c);
        return true;
    });
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "main.box\tPkzip.zip\t40000 Bytes\tJun 15,1994\t10:30 am\tGames\t\\UTIL\\\t",
                  "main.box\tReadme.txt\t12 Bytes\tJan 2,1993\t11:59 pm\tGames\t"
                  "\\UTIL\\Pkzip.zip\\\tSay \"hi\"\\x1B[2J"}));
    EXPECT_EQ(findCsvHeader(), "box,disk,folder,name,size,date,time,comment");
    // In the CSV the texts are quoted and a quotation mark inside is doubled, while size, date and
    // time stand bare. The control character is written as \x1B here too.
    EXPECT_EQ(csv, (std::vector<std::string>{
                       "\"main.box\",\"Games\",\"\\UTIL\\\",\"Pkzip.zip\",40000,1994-06-15,10:30:"
                       "08,\"\"",
                       "\"main.box\",\"Games\",\"\\UTIL\\Pkzip.zip\\\",\"Readme.txt\",12,1993-01-"
                       "02,23:59:58,\"Say \"\"hi\"\"\\x1B[2J\""}));
}

TEST(FindFile, ADiskWhoseFileListIsStoredMissingIsNoDamage) {
    // A file list written as a missing object (type 0, two bytes) reads as empty, both when
    // the box is read whole and when it is read disk by disk.
    DiskList list(100, 50);
    // The empty disk goes first because its file list has no entries that would have to be cut out
    // along with it.
    list.append(DiskRecord::create("Empty", "/h"));
    auto full = DiskRecord::create("Full", "/h");
    full->files.append(FileEntry::make(0x20, 0, 1, "README.TXT", 1, -1, -1));
    list.append(std::move(full));
    std::vector<std::uint8_t> bytes = encodeDiskList(list);
    // The offset holds for this box only, where the first disk's file list begins at byte 164. The
    // check below ends the test before the wrong bytes are cut, should the layout change.
    const std::size_t fileList = 8 + 156;
    ASSERT_EQ(bytes[fileList], 50); // the list's type number
    // Six bytes of the list go and its two-byte type stays, which the next line turns into 0.
    bytes.erase(bytes.begin() + fileList + 2, bytes.begin() + fileList + 8);
    bytes[fileList] = 0;
    TempDir dir;
    const std::string path = dir.write("missing-list.box", bytes);
    StorageBox box;
    box.path = path;
    ASSERT_TRUE(readBoxFile(box, {}).ok());
    ASSERT_EQ(box.disks.size(), 2);
    bool whole = false;
    // The hit is on disk 1, so the reader went on correctly after the shortened disk. The three
    // blanks stand around a folder and a comment that are both empty.
    EXPECT_EQ(findDiskByDisk(bytes, "*.TXT", whole),
              (std::vector<std::string>{"1:0   Readme.txt"}));
    EXPECT_TRUE(whole);
    FileRun run = findInFile(path, "*.TXT", 1, 0);
    EXPECT_EQ(run.outcome, FileFind::Done);
    EXPECT_EQ(run.lines, findInMemory(box, "*.TXT"));
}
