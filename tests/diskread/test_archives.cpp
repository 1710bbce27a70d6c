// The archive readers on archives made by the real archivers (run in the test) and on
// byte-built archives where no tool exists (ZOO) or where damage is the point.
#include "diskread/archives/archive.h"
#include "support/lebytes.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Asks the shell whether it can find the tool, and takes exit status 0 as yes. The name goes into
// the command unquoted, so it has to be a plain word.
bool haveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs cmd in the temporary directory and fails the test unless the shell returns 0. For a
// pipeline that is the status of its last command. The ASSERT leaves this helper, not the calling
// test, so a test goes on after a failed command with the failure recorded. The path is put in
// single quotes and must not contain one itself.
void run(const TempDir& dir, const std::string& cmd) {
    std::string full = "cd '" + dir.path() + "' && " + cmd + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
}

// Writes a file with a fixed modification time (even seconds, local time).
void makeFile(const TempDir& dir, const std::string& name, const std::string& content) {
    // The time is set after the write, because writing would move it again. DOS date-times count
    // seconds in steps of two, so 10 seconds is kept exactly, where an odd second would come back
    // changed and break the comparisons with mtimeOf.
    dir.write(name, content);
    std::string cmd = "touch -d '1999-05-06 07:08:10' '" + dir.file(name) + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Gives the date-time a reader should report for this file. It is worked out from the file's own
// time rather than written as a constant, so the tests hold in any time zone.
PackedDateTime mtimeOf(const TempDir& dir, const std::string& name) {
    struct stat st {};
    ::stat(dir.file(name).c_str(), &st);
    return packLocalTime(st.st_mtime);
}

// Returns the members and leaves a message in port when the grade is Damaged, so port.shown tells
// a test how many reads were judged damaged. The name is used for the message alone and does not
// choose the reader; kind does that.
MemberList read(ArchiveKind kind, std::vector<std::uint8_t> bytes, ScriptedPort& port,
                std::string_view name = "Test.zip") {
    // As the scan reads an archive: a damaged one is reported, what was read is kept.
    MemoryFile f(std::move(bytes));
    MemberList m;
    if (readArchiveMembers(f, kind, m).grade == ReadGrade::Damaged)
        port.messageBox(damagedArchiveMessage(name));
    return m;
}

// For tests that look at the members alone: the port is local, so a damage message is dropped with
// it. Use the overload above where the message matters.
MemberList read(ArchiveKind kind, std::vector<std::uint8_t> bytes) {
    ScriptedPort port;
    return read(kind, std::move(bytes), port);
}

// Keeps the order the reader gave, so comparing the result checks order and count as well as
// spelling.
std::vector<std::string> names(const MemberList& m) {
    std::vector<std::string> out;
    for (const auto& x : m)
        out.push_back(x.name.str());
    return out;
}

// A ZOO archive: a 34-byte header, then 51-byte entries chained by their next positions,
// each followed by its comment; an entry with an empty name ends the chain.
struct ZooEntry {
    // At most the first 12 bytes of the name are written. An empty comment leaves the comment
    // position and size at 0. The size is just recorded in the entry: no file data is written for
    // it.
    std::string name;
    std::string comment;
    std::uint32_t size = 0;
};
// Builds the archive front to back. Each entry's next position is filled in last, when the length
// of its comment is known. With one entry commented "x", the entry is at 34, the comment at 85,
// its closing zero at 86, and the next position is 87.
std::vector<std::uint8_t> zoo(const std::vector<ZooEntry>& entries) {
    std::vector<std::uint8_t> b(34, 0);
    std::memcpy(b.data(), "ZOO 2.10 Archive.\x1A", 18);
    // The chain starts at the position stored here, right behind the 34-byte header.
    putLe32(b, 24, 34);
    // Runs once more than there are entries; the extra round writes the closing entry and leaves
    // by the break, before entries[i] could be read past the end.
    for (std::size_t i = 0; i <= entries.size(); ++i) {
        std::size_t at = b.size();
        b.resize(at + 51, 0);
        putLe32(b, at, 0xFDC4A7DC);
        if (i == entries.size()) break; // the closing entry: no name, next position 0
        const ZooEntry& e = entries[i];
        putLe16(b, at + 14, 0x2635); // 1999-01-21
        putLe16(b, at + 16, 0x6000); // 12:00
        putLe32(b, at + 20, e.size);
        // The name field starts at 38 and the entry is 51 bytes long, so 12 name bytes end at 49
        // and byte 50 stays zero. A longer name is cut but still terminated.
        std::memcpy(b.data() + at + 38, e.name.data(), std::min<std::size_t>(e.name.size(), 12));
        if (!e.comment.empty()) {
            // The entry has already been added in full, so b.size() is the first byte behind it,
            // where the comment is about to go.
            putLe32(b, at + 32, std::uint32_t(b.size()));
            // The stored size leaves out the zero byte pushed after the comment.
            putLe16(b, at + 36, std::uint16_t(e.comment.size()));
            b.insert(b.end(), e.comment.begin(), e.comment.end());
            b.push_back(0);
        }
        // Taken after the comment has been appended, so the link jumps over it to the next entry.
        putLe32(b, at + 6, std::uint32_t(b.size()));
    }
    return b;
}

} // namespace

// The kind comes from the name alone. The dot is required, the extension has to match in full,
// neither longer nor shorter, and the last extension decides, so PACK.ZIP.TXT is no archive.
TEST(ArchiveKinds, ChosenByExtensionIgnoringCase) {
    EXPECT_EQ(archiveKindOf("A.ZIP"), ArchiveKind::Zip);
    EXPECT_EQ(archiveKindOf("a.Arc"), ArchiveKind::Arc);
    EXPECT_EQ(archiveKindOf("X.PAK"), ArchiveKind::Pak);
    EXPECT_EQ(archiveKindOf("X.zoo"), ArchiveKind::Zoo);
    EXPECT_EQ(archiveKindOf("X.LZH"), ArchiveKind::Lzh);
    EXPECT_EQ(archiveKindOf("X.ARJ"), ArchiveKind::Arj);
    EXPECT_EQ(archiveKindOf("ZIP"), ArchiveKind::None);
    EXPECT_EQ(archiveKindOf("X.ZIP1"), ArchiveKind::None);
    EXPECT_EQ(archiveKindOf("X.ZI"), ArchiveKind::None);
    EXPECT_EQ(archiveKindOf("PACK.ZIP.TXT"), ArchiveKind::None);
    EXPECT_EQ(archiveKindOf("X.Z\xC9P"), ArchiveKind::None); // only A-Z fold
}

TEST(ZipReader, MembersOfARealZipWithAndWithoutComments) {
    if (!haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    makeFile(dir, "plain.txt", "hello");
    makeFile(dir, "noted.txt", "noted");
    makeFile(dir, "SUB/LONGNAME.TXT", "long");
    run(dir, "zip -q small.zip plain.txt");
    // With -c zip asks for a one-line comment per file and reads the answers from standard input,
    // so the two printed lines go to plain.txt and noted.txt in that order.
    run(dir, "printf '%s\\n' 'A short note' '" + std::string(60, 'c') +
                 "' | zip -q -c notes.zip plain.txt noted.txt");
    run(dir, "zip -q sub.zip SUB/LONGNAME.TXT");

    auto small = TempDir::read(dir.file("small.zip"));
    EXPECT_LT(small.size(), 300u);
    ScriptedPort port;
    auto m = read(ArchiveKind::Zip, small, port);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].name.view(), "plain.txt");
    // A member without a comment has a single space as its text, not an empty one.
    EXPECT_EQ(m[0].text.view(), " ");
    EXPECT_EQ(m[0].size, 5);
    EXPECT_EQ(m[0].dateTime, mtimeOf(dir, "plain.txt"));

    m = read(ArchiveKind::Zip, TempDir::read(dir.file("notes.zip")), port);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text.view(), "A short note");
    // The 60-character comment is cut to 25.
    EXPECT_EQ(m[1].text.view(), std::string(25, 'c'));

    m = read(ArchiveKind::Zip, TempDir::read(dir.file("sub.zip")), port);
    // The ZIP reader keeps the directory part and cuts the whole to 11 characters, so the 16 of
    // SUB/LONGNAME.TXT end after LONGNAM.
    ASSERT_EQ(names(m), (std::vector<std::string>{"SUB/LONGNAM"}));
    // The same port served all three reads, so this shows that none of them was taken for damaged.
    EXPECT_TRUE(port.shown.empty());

    // Carries a member on into a disk record. There the name gets a capital first letter, and the
    // member sits at depth 0 under directory 0.
    DiskRecord disk;
    MemberList one = read(ArchiveKind::Zip, small, port);
    ASSERT_TRUE(addMembersToDisk(one, "Small.zip", disk));
    ASSERT_EQ(disk.files.size(), 1);
    EXPECT_EQ(disk.files[0].name.view(), "Plain.txt");
    EXPECT_EQ(disk.files[0].attribute & attr::ArchiveMember, attr::ArchiveMember);
    EXPECT_EQ(disk.files[0].depth, 0);
    EXPECT_EQ(disk.files[0].directoryIndex, 0);
    // One of the two leading spaces is the member's own text and the other comes with the added
    // words. An ARJ member with empty text gets just one, as the ARJ test shows.
    EXPECT_EQ(disk.commentOf(disk.files[0]), "  Archived within Small.zip");
}

TEST(ZipReader, CentralDirectoryBeyondTheFirst2000BytesAndLongComments) {
    if (!haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    // Neighbouring bytes differ by 138 modulo 251, so 'P' (80) is followed by 218 and never by
    // 'K'. The noise therefore cannot hold a ZIP signature by chance, and the bytes are the same
    // in each run.
    std::string noise;
    for (int i = 0; i < 6000; ++i)
        noise += char((i * 7919) % 251);
    makeFile(dir, "noise.bin", noise);
    makeFile(dir, "b.txt", "b");
    // -0 stores the files uncompressed, so the 6000 bytes of noise stay whole and push the central
    // directory behind them.
    run(dir, "zip -q -0 big.zip noise.bin b.txt");
    auto m = read(ArchiveKind::Zip, TempDir::read(dir.file("big.zip")));
    EXPECT_EQ(names(m), (std::vector<std::string>{"noise.bin", "b.txt"}));
    EXPECT_EQ(m[0].size, 6000);
}

TEST(ZipReader, CorruptedCentralEntryKeepsEarlierMembersAndSaysSoOnce) {
    if (!haveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    makeFile(dir, "a.txt", "a");
    makeFile(dir, "b.txt", "b");
    makeFile(dir, "c.txt", "c");
    run(dir, "zip -q three.zip a.txt b.txt c.txt");
    auto bytes = TempDir::read(dir.file("three.zip"));
    // The second central file header loses its signature.
    int seen = 0;
    // The counter goes up only when all four signature bytes match, since && stops at the first
    // mismatch. Local headers carry 3 and 4 in place of 1 and 2 and are not counted, so the second
    // hit belongs to b.txt.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2 &&
            ++seen == 2)
            bytes[i + 2] = 9;
    ScriptedPort port;
    auto m = read(ArchiveKind::Zip, bytes, port, "Three.zip");
    EXPECT_EQ(names(m), (std::vector<std::string>{"a.txt"}));
    // Calls the reader directly, because read() returns neither the grade nor the fault text. This
    // call has no port, so the single message counted below comes from the read before it.
    MemoryFile file(bytes);
    MemberList again;
    MembersRead r = readZipMembers(file, again);
    EXPECT_EQ(r.grade, ReadGrade::Damaged);
    // The fault counts entries from 1: a.txt is entry 1 and the damaged b.txt is entry 2. Reading
    // stops there, so c.txt is lost although its own header is intact.
    EXPECT_NE(r.fault.find("central entry 2 of 3"), std::string::npos) << r.fault;
    EXPECT_EQ(again.size(), 1u);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, "Three.zip is corrupted, not all file info available");
    EXPECT_EQ(port.shown[0].caption, "File Error");
    EXPECT_EQ(port.shown[0].buttons, Buttons::Ok);
}

TEST(ZipReader, NoEndRecordOrOneCutShortGivesNothing) {
    ScriptedPort port;
    EXPECT_TRUE(read(ArchiveKind::Zip, std::vector<std::uint8_t>(300, 'x'), port).empty());
    // An end signature in the last bytes whose fields lie past the end of the file.
    std::vector<std::uint8_t> cut(100, 0);
    // Just 9 of an end record's 22 bytes are present, so the signature is found but the fields
    // after it are not all there.
    cut.insert(cut.end(), {0x50, 0x4B, 0x05, 0x06, 1, 0, 0, 0, 3});
    EXPECT_TRUE(read(ArchiveKind::Zip, cut, port).empty());
    // An end record pointing far past the file: one corruption message.
    std::vector<std::uint8_t> far(22, 0);
    far[0] = 0x50, far[1] = 0x4B, far[2] = 5, far[3] = 6;
    // One entry is announced, with its central directory at a position far beyond these 22 bytes.
    // The record itself is complete, which makes this damage rather than a file without an end
    // record.
    putLe16(far, 8, 1);
    putLe32(far, 16, 0xFFFFFF00);
    EXPECT_TRUE(read(ArchiveKind::Zip, far, port).empty());
    // Counts over the three reads so far. The first two add no message: a missing or cut end
    // record is not graded as damaged.
    EXPECT_EQ(port.shown.size(), 1u);
    EXPECT_TRUE(read(ArchiveKind::Zip, {}, port).empty());
}

TEST(ArcReader, ThreeFilesGiveThreeMembers) {
    if (!haveTool("arc")) GTEST_SKIP() << "arc is not installed";
    TempDir dir;
    makeFile(dir, "one.txt", "1");
    makeFile(dir, "two.txt", "22");
    makeFile(dir, "three.txt", "333");
    run(dir, "arc a x.arc one.txt two.txt three.txt");
    auto bytes = TempDir::read(dir.file("x.arc"));
    // The same bytes are read as both kinds, which must give the same members.
    for (ArchiveKind kind : {ArchiveKind::Arc, ArchiveKind::Pak}) {
        auto m = read(kind, bytes);
        ASSERT_EQ(m.size(), 3u);
        // The archive holds the files by name and not in the order of the command, so three.txt is
        // member 1 in the checks below.
        EXPECT_EQ(names(m), (std::vector<std::string>{"one.txt", "three.txt", "two.txt"}));
        EXPECT_EQ(m[1].size, 3);
        EXPECT_EQ(m[1].text.view(), "  ");
        EXPECT_EQ(m[1].attribute, 0);
        EXPECT_EQ(m[1].dateTime, mtimeOf(dir, "three.txt"));
    }
}

TEST(LzhReader, MembersWithoutTheirDirectoryPartAtEveryHeaderLevel) {
    if (!haveTool("lha")) GTEST_SKIP() << "no LZH archiver (lha) is installed";
    TempDir dir;
    makeFile(dir, "docs/inner/readme.txt", "read me");
    makeFile(dir, "top.txt", "top");
    for (char level : {'0', '1', '2'}) {
        SCOPED_TRACE(level);
        std::string file = std::string("x") + level + ".lzh";
        run(dir, std::string("lha a") + level + " " + file + " top.txt docs/inner/readme.txt");
        auto bytes = TempDir::read(dir.file(file));
        ASSERT_GT(bytes.size(), 21u);
        // Byte 20 of the header holds its level. Checking it proves that lha wrote the level asked
        // for, without which the three rounds might all test the same format.
        EXPECT_EQ(bytes[20], level - '0');
        auto m = read(ArchiveKind::Lzh, bytes);
        // The directory part is dropped and the base name kept, unlike the ZIP and ARJ readers,
        // which leave the path in the name.
        ASSERT_EQ(names(m), (std::vector<std::string>{"top.txt", "readme.txt"}));
        EXPECT_EQ(m[1].size, 7);
        EXPECT_EQ(m[1].text.view(), "  ");
        EXPECT_EQ(m[1].dateTime, mtimeOf(dir, "docs/inner/readme.txt"));
    }
}

TEST(LzhReader, Level2NamesComeFromTheExtensionChainWithinTheHeader) {
    // The 24 fixed bytes, the size of the first extension, the chain, 3 bytes of data.
    auto member = [](std::uint16_t firstSize, const Bytes& chain, std::uint32_t size) {
        LeBytes h;
        // The 26 is the 24 fixed bytes plus the 2 of the first extension's size; the chain comes
        // on top and the 3 data bytes do not count.
        h.u16(26 + chain.size()).fill(5); // total header size, method
        h.u32(3).u32(size).u32(0).u8(0);  // compressed and original size, time, attribute
        h.u8(2).fill(3);                  // level 2, CRC, system
        return h.u16(firstSize).bytes(chain).bytes({0xDA, 0xDA, 0xDA}).b;
    };
    // An extension's size covers its type byte, its data and the 2-byte size of the next. In the
    // first member 5 is type 0, two CRC bytes and the size 8; that 8 is type 1, the five letters
    // of a.txt and a closing size of 0. In the second member 40 is claimed where the chain has 8
    // bytes.
    LeBytes b;
    // A CRC extension (type 0) before the name extension (type 1) that ends the chain.
    b.bytes(member(5, {0, 0x12, 0x34, 8, 0, 1, 'a', '.', 't', 'x', 't', 0, 0}, 7));
    // A first extension running past its header: no name, nothing read beyond.
    b.bytes(member(40, {1, 'b', '.', 't', 'x', 't', 0, 0}, 9));
    auto m = read(ArchiveKind::Lzh, b.u8(0).b);
    // The member with the broken chain is still listed, with an empty name and its size of 9, and
    // the zero byte appended after it ends the archive.
    ASSERT_EQ(names(m), (std::vector<std::string>{"a.txt", ""}));
    EXPECT_EQ(m[0].size, 7);
    EXPECT_EQ(m[1].size, 9);
}

TEST(ArjReader, RealArchiveWithFileCommentsAndLongHeaders) {
    if (!haveTool("arj")) GTEST_SKIP() << "arj is not installed";
    TempDir dir;
    makeFile(dir, "a.txt", "hello");
    makeFile(dir, "LongFileName.text", "world!");
    dir.write("cmt.txt", "File comment here");
    run(dir, "arj a x.arj a.txt LongFileName.text");
    // Adds the text of cmt.txt as the comment of a.txt alone, which leaves the second member
    // without one.
    run(dir, "arj c x.arj a.txt -jzcmt.txt -y");
    auto bytes = TempDir::read(dir.file("x.arj"));
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[4], 34); // the main header of arj 2.50 and later is longer
    auto m = read(ArchiveKind::Arj, bytes);
    // LongFileName.text is cut to 12 characters, which here removes just the extension.
    ASSERT_EQ(names(m), (std::vector<std::string>{"a.txt", "LongFileName"}));
    // Compares the 17 characters that were written and leaves open what may follow them in the
    // text.
    EXPECT_EQ(m[0].text.view().substr(0, 17), "File comment here");
    EXPECT_EQ(m[1].text.view(), "");
    EXPECT_EQ(m[0].size, 5);
    EXPECT_EQ(m[1].size, 6);
    // Written on a Unix host, the date-time field is a Unix time.
    EXPECT_EQ(m[0].dateTime, mtimeOf(dir, "a.txt"));
    DiskRecord disk;
    addMembersToDisk(m, "X.arj", disk);
    EXPECT_EQ(disk.commentOf(disk.files[1]), " Archived within X.arj");
}

TEST(ArjReader, ClassicThirtyByteHeadersFromDos) {
    // id, basic size, first-header size 30, the fixed part, then name, 0, comment, 0.
    auto header = [](const std::string& name, const std::string& comment, std::uint32_t dateTime,
                     std::uint32_t compressed, std::uint32_t size, std::uint8_t flags) {
        // 34 bytes are the id and basic size (4) plus the 30-byte first header, so the name starts
        // at 34. The offsets below count from the id.
        std::vector<std::uint8_t> h(34, 0);
        h[0] = 0x60, h[1] = 0xEA;
        h[4] = 30;
        h[7] = 0; // MS-DOS
        h[8] = flags;
        putLe32(h, 12, dateTime);
        putLe32(h, 16, compressed);
        putLe32(h, 20, size);
        h.insert(h.end(), name.begin(), name.end());
        h.push_back(0);
        h.insert(h.end(), comment.begin(), comment.end());
        h.push_back(0);
        // Set once name and comment are in place and before the check value is added, because the
        // basic size covers neither its own 4 leading bytes nor what follows the comment. For
        // README.DOC with "Read this" that is 34 + 11 + 10 - 4 = 51.
        putLe16(h, 2, std::uint16_t(h.size() - 4));
        h.insert(h.end(), {0xCC, 0xCC, 0xCC, 0xCC, 0, 0}); // check value, no extended header
        return h;
    };
    // The archive's own header comes first in the same layout. Its name and note must not turn up
    // among the members.
    std::vector<std::uint8_t> b = header("OLD.ARJ", "archive note", 0, 0, 0, 0);
    auto f1 = header("README.DOC", "Read this", 0x1A652000, 3, 12, 0);
    b.insert(b.end(), f1.begin(), f1.end());
    // The 3 data bytes match the compressed size given in f1. The next header is found by skipping
    // these 3, not the original size of 12.
    b.insert(b.end(), {1, 2, 3});
    auto f2 = header("GAMES\\CHESS.EXE", "", 0x1A660000, 0, 7, 0);
    b.insert(b.end(), f2.begin(), f2.end());
    // An id followed by a basic size of 0 ends the archive.
    b.insert(b.end(), {0x60, 0xEA, 0, 0});
    auto m = read(ArchiveKind::Arj, b);
    // The path stays in the name and counts towards the 12 characters: GAMES\CHESS. fills them, so
    // EXE is lost.
    ASSERT_EQ(names(m), (std::vector<std::string>{"README.DOC", "GAMES\\CHESS."}));
    EXPECT_EQ(m[0].text.view(), "Read this");
    // For an MS-DOS host the field is already a packed date-time and is passed on unchanged,
    // unlike the Unix time in the test above.
    EXPECT_EQ(m[0].dateTime, 0x1A652000u);
    EXPECT_EQ(m[0].size, 12);
    EXPECT_EQ(m[1].size, 7);
}

TEST(ZooReader, ChainOfEntriesWithAndWithoutComments) {
    auto b = zoo({{"README.TXT", "", 10},
                  {"GAME.EXE", "The best game ever written in the whole world", 20},
                  {"LAST.DOC", "", 0}});
    auto m = read(ArchiveKind::Zoo, b);
    ASSERT_EQ(names(m), (std::vector<std::string>{"README.TXT", "GAME.EXE", "LAST.DOC"}));
    EXPECT_EQ(m[0].text.view(), " ");
    // The text is cut to 40 characters, the last of them the space after "whole".
    EXPECT_EQ(m[1].text.view(), "The best game ever written in the whole ");
    EXPECT_EQ(m[1].size, 20);
    // The date word 0x2635 forms the upper half and the time word 0x6000 the lower, though the
    // entry stores them as two separate fields.
    EXPECT_EQ(m[0].dateTime, 0x26356000u);
    auto bare = zoo({{"A.TXT", "", 1}, {"B.TXT", "", 2}});
    for (const auto& x : read(ArchiveKind::Zoo, bare))
        EXPECT_EQ(x.text.view(), " ");
}

// Next positions come from the file, so a reader that simply followed them could go round for
// ever. Members met before the loop closes are kept, each once.
TEST(ZooReader, ALoopingChainEnds) {
    auto b = zoo({{"A.TXT", "", 1}, {"B.TXT", "", 2}});
    // B's next position points back at A.
    putLe32(b, 34 + 51 + 6, 34);
    EXPECT_EQ(names(read(ArchiveKind::Zoo, b)), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // An entry pointing at itself.
    auto self = zoo({{"A.TXT", "", 1}});
    // The single entry starts at 34 and its next position is at offset 6, so the link now leads
    // back to its own start.
    putLe32(self, 34 + 6, 34);
    EXPECT_EQ(read(ArchiveKind::Zoo, self).size(), 1u);
    // A comment position past the file gives an empty text, not a read past the bytes.
    auto far = zoo({{"A.TXT", "note", 1}});
    putLe32(far, 34 + 32, 0xFFFFFFF0);
    auto m = read(ArchiveKind::Zoo, far);
    ASSERT_EQ(m.size(), 1u);
    // Empty, not the single space of an entry without a comment: this entry still claims 4 comment
    // bytes, but they cannot be read.
    EXPECT_EQ(m[0].text.view(), "");
}

// Every real archive cut short at every length: no crash, and what is read is a prefix of
// the full member list.
TEST(ArchiveReaders, TruncatedArchivesKeepWhatWasReadBeforeTheCut) {
    // The tool is kept apart from the command so that a missing archiver drops its own rows and
    // the others still run. The ZOO archive is built in code, so at least one archive is tested
    // anywhere.
    struct Source {
        ArchiveKind kind;
        std::string tool, command, file;
    } sources[] = {
        {ArchiveKind::Zip, "zip", "zip -q t.zip a.txt b.txt c.txt", "t.zip"},
        {ArchiveKind::Arc, "arc", "arc a t.arc a.txt b.txt c.txt", "t.arc"},
        {ArchiveKind::Lzh, "lha", "lha a1 t1.lzh a.txt b.txt c.txt", "t1.lzh"},
        {ArchiveKind::Lzh, "lha", "lha a2 t2.lzh a.txt b.txt c.txt", "t2.lzh"},
        {ArchiveKind::Arj, "arj", "arj a t.arj a.txt b.txt c.txt", "t.arj"},
    };
    TempDir dir;
    makeFile(dir, "a.txt", "aaaa");
    makeFile(dir, "b.txt", "bbbbbbbb");
    makeFile(dir, "c.txt", "cc");
    std::vector<std::pair<ArchiveKind, std::vector<std::uint8_t>>> archives;
    for (const auto& s : sources) {
        if (!haveTool(s.tool)) continue;
        run(dir, s.command);
        archives.emplace_back(s.kind, TempDir::read(dir.file(s.file)));
    }
    archives.emplace_back(ArchiveKind::Zoo,
                          zoo({{"A.TXT", "x", 4}, {"B.TXT", "", 8}, {"C.TXT", "", 2}}));
    for (const auto& [kind, bytes] : archives) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto full = names(read(kind, bytes));
        // The uncut archive must give all three members first, otherwise the prefix checks below
        // would compare against an incomplete list.
        ASSERT_EQ(full.size(), 3u);
        // Starts with the empty file and ends one byte short of the whole, so the cut falls once
        // inside each field, name and data block.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            ScriptedPort port;
            auto part =
                names(read(kind, std::vector<std::uint8_t>(bytes.data(), bytes.data() + n), port));
            // Has to come before std::equal, which takes its length from part and would run past
            // the end of full if part were longer. The comparison also fails on a half-read name,
            // so a member cut in its name must be left out.
            ASSERT_LE(part.size(), full.size()) << n;
            EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin())) << n;
        }
    }
}

// Archives of other archivers, from lhasa's test suite: level-2 headers of OS-9/68k that
// count themselves two bytes short, and level-3 headers with 32-bit sizes. A directory's
// own member is named by its directory.
TEST(LzhReader, RealLevel2And3ArchivesOfOtherSystems) {
    // These archives are not made by the test, so it is skipped where the directory does not
    // exist.
    const std::filesystem::path root = std::filesystem::path(FLOPPEX_REALWORLD) / "lhasa";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no real archives beside the checkout";
    struct Case {
        const char* file;
        std::uint8_t level;
        std::vector<std::string> names;
        std::int32_t lastSize;
    } cases[] = {
        {"lha_osk_201/h2_subdir.lzh", 2, {"subdir", "subdir2", "hello.txt"}, 12},
        {"lha_os9_211c/h2_subdir.lzh", 2, {"hello.txt"}, 12}, // OS-9 of the 6809: counted right
        {"lha_os2_208/h3_subdir.lzh", 3, {"subdir", "subdir2", "HELLO.TXT"}, 14},
        {"lha_os2_208/h3_lfn.lzh", 3, {"Long Filenam"}, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = TempDir::read((root / c.file).string());
        ASSERT_GT(bytes.size(), 21u);
        EXPECT_EQ(bytes[20], c.level);
        auto m = read(ArchiveKind::Lzh, bytes);
        EXPECT_EQ(names(m), c.names);
        // The name check above does not stop the test, so the size is asserted before back(),
        // which must not be called on an empty list.
        ASSERT_EQ(m.size(), c.names.size());
        EXPECT_EQ(m.back().size, c.lastSize);
    }
}
