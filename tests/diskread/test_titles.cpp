// Counting titles on and the mapping between titles and volume labels.
#include "diskread/titles.h"

#include "diskread/scriptedvolume.h"

#include <gtest/gtest.h>

using namespace floppex;

// The number is raised by one and written back without leading zeros, so "Disk 007" becomes "Disk
// 8", and the text around the digits is kept. Without a digit, or once the count would pass 32767,
// there is no next title. In "N00000000000015" the first 12 digits are all zero and count to 1,
// and the "15" left behind them makes "N115".
TEST(Titles, NextTitleCountsTheFirstRunOfDigits) {
    struct Case {
        const char* previous;
        std::optional<std::string> next;
    } cases[] = {
        {"Disk 9", "Disk 10"},
        {"Disk 007", "Disk 8"},
        {"Box12a", "Box13a"},
        {"A1B2", "A2B2"},
        {"Misc", std::nullopt},
        {"", std::nullopt},
        {"99", "100"},
        {"Disk 32766", "Disk 32767"},
        {"Disk 32767", std::nullopt}, // would count to -32768
        // Only 12 digits are counted; the rest stays behind the counted run.
        {"N00000000000015", "N115"},
        {"N1234567890123", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        EXPECT_EQ(nextTitle(c.previous), c.next);
    }
}

// Reading a label drops the blanks at its end, turns "@" into "." and leaves only the first letter
// in upper case. A label made of blanks alone therefore ends up as "No Label", just like a missing
// one.
TEST(Titles, TitleFromLabelAndLabelFromTitle) {
    EXPECT_EQ(titleFromLabel(std::nullopt), "No Label");
    EXPECT_EQ(titleFromLabel(std::string("BACKUP")), "Backup");
    EXPECT_EQ(titleFromLabel(std::string("GAMES      ")), "Games"); // as a FAT entry holds it
    EXPECT_EQ(titleFromLabel(std::string("PICS@1994  ")), "Pics.1994");
    EXPECT_EQ(titleFromLabel(std::string("MY DISK    ")), "My disk");
    EXPECT_EQ(titleFromLabel(std::string("           ")), "No Label");
    EXPECT_EQ(titleFromLabel(std::string("MYDISK12345")), "Mydisk12345");
    EXPECT_EQ(labelFromTitle("Pics.1994", LabelCase::Upper), "PICS@1994");
    EXPECT_EQ(labelFromTitle("Pics.1994", LabelCase::AsTyped), "Pics@1994");
    // The cut is at 12 characters, one more than the 11 a label holds; writeTitleToDisk drops the
    // twelfth.
    EXPECT_EQ(labelFromTitle("A title of fifteen", LabelCase::Upper), "A TITLE OF F");
    EXPECT_EQ(titleFromLabel(labelFromTitle("Pics.1994", LabelCase::Upper)), "Pics.1994");
}

// proposeTitle stores the counted title in its second argument at once, so the next proposal goes
// on from there whether or not a disk was added in between.
TEST(Titles, ProposalCountsOnFromTheLastTitleEvenWhenAddIsCancelled) {
    test::ScriptedVolume labelled, unlabelled;
    labelled.label = "LABEL";
    std::string last = "Disk 9";
    EXPECT_EQ(proposeTitle(Numbering::AutoIncrement, last, labelled), "Disk 10");
    EXPECT_EQ(last, "Disk 10");
    EXPECT_EQ(labelled.labelReads, 0); // a title that counts on needs no label
    EXPECT_EQ(proposeTitle(Numbering::AutoIncrement, last, unlabelled), "Disk 11");
    // With no previous title there is nothing to count, so the label is used, or "No Label" where
    // the volume has none.
    std::string none;
    labelled.label = "BACKUP";
    EXPECT_EQ(proposeTitle(Numbering::AutoIncrement, none, labelled), "Backup");
    EXPECT_EQ(proposeTitle(Numbering::AutoIncrement, none, unlabelled), "No Label");
    // A previous title without digits also falls back to the label, and it is left as it was.
    std::string misc = "Misc";
    EXPECT_EQ(proposeTitle(Numbering::AutoIncrement, misc, unlabelled), "No Label");
    EXPECT_EQ(misc, "Misc");
    labelled.label = "X";
    // Numbering by label ignores the last title and does not move it, so a later count would still
    // go on from "Disk 11".
    EXPECT_EQ(proposeTitle(Numbering::FromLabel, last, labelled), "X");
    EXPECT_EQ(last, "Disk 11");
    // A label longer than a DOS label is known by its first 11 characters.
    labelled.label = "BACKUPS 2024 DISKS";
    EXPECT_EQ(proposeTitle(Numbering::FromLabel, last, labelled), "Backups 202");
}

TEST(Titles, NewTitlesAreCutToTwentyCharactersAndMustBeNewToTheBox) {
    StorageBox box;
    box.disks.append(DiskRecord::create("Disk 1", "/h"));
    // This title is exactly 20 characters with its final blank, so the longer typed title below
    // matches it only after the cut.
    box.disks.append(DiskRecord::create("A title longer than ", "/h"));
    // As a label proposes it: blank-padded.
    box.disks.append(DiskRecord::create("Demo disk3 ", "/h"));
    // The comparison ignores case and trailing blanks but not inner ones: "Demo disk 3" is new
    // beside "Demo disk3 ".
    struct Case {
        const char* typed;
        TitleCheck check;
        const char* title;
    } cases[] = {
        {"Disk 2", TitleCheck::Ok, "Disk 2"},
        {"DISK 1", TitleCheck::Duplicate, "DISK 1"},
        {"", TitleCheck::Empty, ""},
        {"A title longer than twenty", TitleCheck::Duplicate, "A title longer than "},
        {"A new title longer than twenty", TitleCheck::Ok, "A new title longer t"},
        // Trailing blanks do not make another title, either way round.
        {"Demo disk3", TitleCheck::Duplicate, "Demo disk3"},
        {"DEMO DISK3    ", TitleCheck::Duplicate, "DEMO DISK3    "},
        {"Disk 1 ", TitleCheck::Duplicate, "Disk 1 "},
        {"Demo disk 3", TitleCheck::Ok, "Demo disk 3"},
        // Control characters would break report lines, search lines and terminals.
        {"Tab\there", TitleCheck::ControlCharacter, "Tab\there"},
        {"Two\nlines", TitleCheck::ControlCharacter, "Two\nlines"},
        {"Red\x1b[31m", TitleCheck::ControlCharacter, "Red\x1b[31m"},
        {"Del\x7f", TitleCheck::ControlCharacter, "Del\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string title;
        EXPECT_EQ(checkNewTitle(box, c.typed, title), c.check);
        // The title is handed back cut but otherwise as typed, even when the check refuses it.
        EXPECT_EQ(title, c.title);
    }
    MessageRequest m = duplicateTitleMessage();
    EXPECT_EQ(m.text, "This disk title already exists");
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, Icon::Information);
    EXPECT_EQ(titleCheckMessage(TitleCheck::Duplicate)->text, m.text);
    EXPECT_EQ(titleCheckMessage(TitleCheck::ControlCharacter)->text, kControlCharacterTitleText);
    // An empty title is refused without a message, so a caller can't take a missing message to
    // mean Ok.
    EXPECT_FALSE(titleCheckMessage(TitleCheck::Empty));
    EXPECT_FALSE(titleCheckMessage(TitleCheck::Ok));
}
