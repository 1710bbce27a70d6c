// Label types: label.typ byte for byte, the position map, and the files of the home
// directory.
#include "printing/labeltypes.h"
#include "support/labelbytes.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

// The fixture is an 8-byte header, two 72-byte records and one closing flag byte, 153 bytes in
// all. Decoding checks the fields one by one, and encoding the decoded list must then give back
// the identical bytes, so a field that is read but written differently shows up even if no line
// here looks at it.
TEST(LabelTypFile, ReadsEveryFieldAndWritesTheSameBytes) {
    Bytes file = twoTypeFile();
    ASSERT_EQ(file.size(), 8u + 2 * 72 + 1);
    LabelTypeList list;
    ASSERT_EQ(decodeLabelTypes(file, list), status::Ok);
    ASSERT_EQ(list.size(), 2);
    const LabelType& t = list[0];
    EXPECT_EQ(t.name.view(), "3.5 Disk");
    EXPECT_EQ(t.across, 3);
    EXPECT_EQ(t.count, 18);
    // 25.4 and 12.7 have no exact binary form, so they are compared within a tolerance; 70.0, 6.0
    // and 63.5 do have one and are compared exactly.
    EXPECT_NEAR(t.tt, 25.4, 1e-9);
    EXPECT_EQ(t.ll, 70.0);
    EXPECT_EQ(t.h, 25);
    EXPECT_EQ(t.w, 63);
    EXPECT_NEAR(t.ts, 12.7, 1e-9);
    EXPECT_EQ(t.ls, 6.0);
    EXPECT_EQ(t.sheetSize, 2);
    EXPECT_TRUE(t.marks(6, 3));
    const LabelType& a = list[1];
    EXPECT_EQ(a.name.view(), "Avery");
    EXPECT_EQ(a.ll, 63.5);
    EXPECT_TRUE(a.marks(6, 2));
    EXPECT_FALSE(a.marks(1, 3));
    EXPECT_EQ(encodeLabelTypes(list), file);
}

// Each case changes one thing in a good file and checks both the status and how many types stay in
// the list. A decode that fails can leave types behind, so a caller must look at the status and
// not at the list size.
TEST(LabelTypFile, DamagedFilesGiveTheirStatus) {
    Bytes good = twoTypeFile();
    Bytes alien = good;
    putLe16(alien, 8 + 72, 1007); // the second type's word: 1007 instead of 1006
    Bytes huge = good;
    // Offset 2 of the header holds the number of types; it now says 3 while the bytes hold 2.
    putLe16(huge, 2, 3);
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
        int kept;
    } cases[] = {
        {"cut: the count promises more than is there", Bytes(good.begin(), good.begin() + 100),
         status::ReadError, 0},
        {"cut before the flag", Bytes(good.begin(), good.end() - 1), status::ReadError, 2},
        {"design record in a type list", alien, status::GetError, 1},
        {"count beyond the bytes", huge, status::ReadError, 0},
        {"header only", Bytes(good.begin(), good.begin() + 4), status::ReadError, 0},
    };
    // The count is held against the bytes present before any record is kept: a cut at 100 leaves
    // the first record whole (bytes 8 to 79), yet 0 types remain. A wrong word in the second
    // record is met only when that record is read, so the first type stays, and a lost flag byte
    // is noticed after both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelTypeList list;
        EXPECT_EQ(decodeLabelTypes(c.bytes, list), c.status);
        EXPECT_EQ(list.size(), c.kept);
    }
}

// Rows are marked until the labels so far equal the count exactly. With 2 across and 10 labels the
// total reaches 10 after row five, so row six stays empty. With 3 across it runs 3, 6, 9, 12 and
// never equals 10, so all six rows are marked; a count of 0 is never met either. With 0 across
// there is no column to mark.
TEST(PositionMap, FilledFromAcrossAndCount) {
    struct Case {
        int across, count;
        const char* rows; // six rows of three, x marked
    } cases[] = {
        {3, 18, "xxx xxx xxx xxx xxx xxx"},
        {2, 10, "xx. xx. xx. xx. xx. ..."},
        {3, 10, "xxx xxx xxx xxx xxx xxx"},
        {1, 6, "x.. x.. x.. x.. x.. x.."},
        {3, 6, "xxx xxx ... ... ... ..."},
        {2, 12, "xx. xx. xx. xx. xx. xx."},
        {0, 0, "... ... ... ... ... ..."},
        {0, 5, "... ... ... ... ... ..."},
        {2, 0, "xx. xx. xx. xx. xx. xx."},
        {4, 8, "xxx xxx ... ... ... ..."}, // wider sheets mark their first three columns
        {3, 30, "xxx xxx xxx xxx xxx xxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.across) + " across, " + std::to_string(c.count));
        LabelType t;
        t.across = std::uint8_t(c.across);
        t.count = std::uint8_t(c.count);
        // Starting from a fully marked map shows that filling also clears the positions that are
        // not used.
        t.map.fill(true);
        fillPositionMap(t);
        std::string shown;
        for (int r = 1; r <= 6; ++r) {
            for (int col = 1; col <= 3; ++col)
                shown += t.marks(r, col) ? 'x' : '.';
            if (r < 6) shown += ' ';
        }
        EXPECT_EQ(shown, c.rows);
    }
}

// One home directory goes through the states in order: no file, a damaged file, a good file, a
// saved list, and a path that cannot be written. Each step builds on the file the previous one
// left.
TEST(LabelTypFile, HomeDirectoryFiles) {
    TempDir home;
    LabelTypeList list;
    auto missing = loadLabelTypes(home.path(), list);
    EXPECT_FALSE(missing.existed);
    // A missing file is no error: the load is ok and leaves an empty list, and only the existed
    // flag tells it from a file that was read.
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.capacity(), 10);

    Bytes file = twoTypeFile();
    // 90 bytes are the header, the first record and 10 bytes of the second.
    auto path = home.write("label.typ", Bytes(file.begin(), file.begin() + 90));
    auto damaged = loadLabelTypes(home.path(), list);
    EXPECT_TRUE(damaged.existed);
    EXPECT_EQ(damaged.status.code, status::ReadError);
    EXPECT_EQ(damaged.status.reason,
              "The label types in " + path + " cannot be read (Read beyond end of stream)");
    EXPECT_EQ(list.size(), 0); // nothing of a damaged file is used

    home.write("label.typ", file);
    ASSERT_TRUE(loadLabelTypes(home.path(), list).ok());
    ASSERT_EQ(list.size(), 2);
    auto t = std::make_unique<LabelType>();
    t->name = "Zip";
    list.insert(t);
    EXPECT_TRUE(saveLabelTypes(home.path(), list).ok());
    LabelTypeList again;
    ASSERT_TRUE(loadLabelTypes(home.path(), again).ok());
    EXPECT_EQ(again.size(), 3);
    // The list is kept by name, so the new type lands behind "3.5 Disk" and "Avery" at index 2 and
    // keeps that place through saving and loading.
    EXPECT_EQ(again[2].name.view(), "Zip");

    // The file has to go first, because a directory cannot be created where a file of that name
    // exists.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path); // cannot be replaced by a file
    EXPECT_NE(saveLabelTypes(home.path(), list).reason, "");
}

TEST(LabelTypFile, AnUnsortedFileIsReadIntoNameOrder) {
    // Files the program writes are sorted and unique; any other is put in order so that
    // the binary search holds, and a second type of a name already read is dropped.
    auto t = [](const char* name, int across) {
        return typeRecord(name, across, 6, R_0, R_0, 0, 0, R_0, R_0, 0, {});
    };
    Bytes file = listOf(1016, 3, 10, 5, {t("b", 1), t("A", 2), t("a", 3)});
    LabelTypeList list;
    ASSERT_EQ(decodeLabelTypes(file, list), status::Ok);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name.view(), "A");
    // The names "A" and "a" count as equal. Across is 2 and not 3, which tells that the record
    // read first was the one kept.
    EXPECT_EQ(list[0].across, 2);
    EXPECT_EQ(list[1].name.view(), "b");
    EXPECT_TRUE(list.search("B").found);
}
