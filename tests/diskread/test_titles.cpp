// Counting titles on and the mapping between titles and volume labels.
#include "diskread/titles.h"

#include <gtest/gtest.h>

using namespace floppex;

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

TEST(Titles, TitleFromLabelAndLabelFromTitle) {
    EXPECT_EQ(titleFromLabel(std::nullopt), "No Label");
    EXPECT_EQ(titleFromLabel(std::string("BACKUP")), "Backup     ");
    EXPECT_EQ(titleFromLabel(std::string("PICS@1994  ")), "Pics.1994  ");
    EXPECT_EQ(titleFromLabel(std::string("MYDISK12345")), "Mydisk12345");
    EXPECT_EQ(labelFromTitle("Pics.1994", LabelCase::Upper), "PICS@1994");
    EXPECT_EQ(labelFromTitle("Pics.1994", LabelCase::AsTyped), "Pics@1994");
    EXPECT_EQ(labelFromTitle("A title of fifteen", LabelCase::Upper), "A TITLE OF F");
    EXPECT_EQ(titleFromLabel(labelFromTitle("Pics.1994", LabelCase::Upper)), "Pics.1994  ");
}

TEST(Titles, ProposalCountsOnFromTheLastTitleEvenWhenAddIsCancelled) {
    std::string last = "Disk 9";
    EXPECT_EQ(proposeTitle(true, last, std::string("LABEL")), "Disk 10");
    EXPECT_EQ(last, "Disk 10");
    EXPECT_EQ(proposeTitle(true, last, std::nullopt), "Disk 11");
    std::string none;
    EXPECT_EQ(proposeTitle(true, none, std::string("BACKUP")), "Backup     ");
    EXPECT_EQ(proposeTitle(true, none, std::nullopt), "No Label");
    std::string misc = "Misc";
    EXPECT_EQ(proposeTitle(true, misc, std::nullopt), "No Label");
    EXPECT_EQ(misc, "Misc");
    EXPECT_EQ(proposeTitle(false, last, std::string("X")), "X          ");
    EXPECT_EQ(last, "Disk 11");
}
