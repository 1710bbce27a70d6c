// The Sheet Design dialog model: showing in millimetres and inches, reading, arrows,
// the OK checks with their messages, Cancel and Test.
#include "printing/sheetdesign.h"
#include "support/scriptedport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// A sheet that passes the OK checks as it stands, so a test that changes one field gets only the
// messages that field causes. The side margin ls is 6, w 63 fits in ll 69 and h 25 fits in tt
// 25.4.
LabelType sampleType() {
    LabelType t;
    t.name = "3.5 Disk";
    t.across = 3;
    t.count = 18;
    t.tt = 25.4;
    t.ll = 69; // 3 x 69 + 6 = 213: within the width limit
    t.h = 25;
    t.w = 63;
    t.ts = 12.7;
    t.ls = 6;
    t.sheetSize = 2;
    return t;
}

// Only the text and caption take part in a comparison; buttons and icon are left out and have to
// be checked on the port itself.
struct Shown {
    std::string text, caption;
    bool operator==(const Shown&) const = default;
};
std::vector<Shown> shown(const ScriptedPort& p) {
    std::vector<Shown> v;
    for (const auto& m : p.shown)
        v.push_back({m.text, m.caption});
    return v;
}

} // namespace

TEST(SheetDesign, ShowsInMillimetresOrInches) {
    ScriptedPort port;
    // The dialog writes its results into this record, so the record must outlive it and is where
    // the tests look for what was stored.
    LabelType t = sampleType();
    SheetDesign mm(t, Measure::Metric, port);
    EXPECT_EQ(mm.text(sheetid::Name), "3.5 Disk");
    EXPECT_EQ(mm.text(sheetid::Count), "18");
    EXPECT_EQ(mm.text(sheetid::Across), "3");
    EXPECT_EQ(mm.text(sheetid::TopSheet), "12.700");
    EXPECT_EQ(mm.text(sheetid::LeftSheet), "6.000");
    EXPECT_EQ(mm.text(sheetid::TopToTop), "25.400");
    EXPECT_EQ(mm.text(sheetid::LeftToLeft), "69.000");
    // Height and width are whole numbers in the record and show without decimals in millimetres,
    // while in inches they get three: 63 / 25.4 shows as 2.480.
    EXPECT_EQ(mm.text(sheetid::Height), "25");
    EXPECT_EQ(mm.text(sheetid::Width), "63");
    EXPECT_EQ(mm.text(sheetid::Unit), "Millimeters");
    EXPECT_EQ(mm.checkedRadio(), sheetid::A4);

    // A second dialog over the same record. Nothing was pressed in the first, so the values are
    // still the sample's, and 12.7 mm shows as 0.500.
    SheetDesign in(t, Measure::Inches, port);
    EXPECT_EQ(in.text(sheetid::TopSheet), "0.500");
    EXPECT_EQ(in.text(sheetid::TopToTop), "1.000");
    EXPECT_EQ(in.text(sheetid::Width), "2.480");
    EXPECT_EQ(in.text(sheetid::Unit), "Inches");
    EXPECT_TRUE(port.shown.empty());

    // A sheet size that matches none of the radio buttons opens the dialog with none checked,
    // reported as 0.
    t.sheetSize = 9;
    SheetDesign none(t, Measure::Metric, port);
    EXPECT_EQ(none.checkedRadio(), 0);
}

TEST(SheetDesign, ReadsWhatIsTyped) {
    ScriptedPort port;
    LabelType t = sampleType();
    SheetDesign in(t, Measure::Inches, port);
    in.setText(sheetid::Width, "2.625");   // 66.675 mm
    in.setText(sheetid::Height, "1");      // 25.4 mm
    in.setText(sheetid::TopSheet, "0.25"); // 6.35 mm
    in.setText(sheetid::Count, "300");     // kept in 8 bits
    in.setText(sheetid::Name, "A name much longer than twenty");
    in.checkRadio(sheetid::Legal);
    in.pressOk();
    // Whole fields are rounded after the conversion to millimetres: 66.675 becomes 67 and 25.4
    // becomes 25. Real fields such as ts keep their fraction.
    EXPECT_EQ(t.w, 67);
    EXPECT_EQ(t.h, 25);
    EXPECT_DOUBLE_EQ(t.ts, 6.35);
    // 300 - 256 = 44.
    EXPECT_EQ(t.count, 44);
    EXPECT_EQ(t.name.view(), "A name much longer t");
    EXPECT_EQ(t.sheetSize, 1);

    LabelType u = sampleType();
    u.sheetSize = 9;
    SheetDesign mm(u, Measure::Metric, port);
    mm.setText(sheetid::Width, "64");
    mm.setText(sheetid::LeftToLeft, ""); // not a number: message, 0
    mm.setText(sheetid::Across, "three");
    // Start from an empty list, so that index 0 below is the first message OK itself causes.
    port.shown.clear();
    // One answer for each box: two conversion errors, the overlap warning because width 64 exceeds
    // the 0 now in ll, and the question whether to save.
    port.answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok};
    mm.pressOk();
    EXPECT_EQ(u.w, 64);
    EXPECT_EQ(u.ll, 0.0);
    EXPECT_EQ(u.across, 0);
    EXPECT_EQ(u.sheetSize, 9); // no button checked: unchanged
    ASSERT_GE(port.shown.size(), 2u);
    // The real field ll and the whole field across report a failed conversion with the same words.
    EXPECT_EQ(port.shown[0].text, "Error Converting PChar to Integer");
    EXPECT_EQ(port.shown[0].caption, "Error");
    EXPECT_EQ(port.shown[1].text, "Error Converting PChar to Integer");
}

TEST(SheetDesign, ArrowsStoreAtOnce) {
    struct Case {
        const char* name;
        Measure measure;
        int arrow, field, direction;
        // Each row sets exactly one of the two member pointers, real or whole, and the loop uses
        // the other kind when real is null.
        double LabelType::*real;
        std::int16_t LabelType::*whole;
        // In millimetres an arrow moves a field by 1. In inches a real field moves by 1.5875 mm,
        // which is 1/16 inch, but the whole fields still move by 1 mm: width 63 goes to 64 and
        // shows as 2.520.
        double expected;
        // Null skips the comparison of the shown text. 14.2875 mm is 0.5625 inches, halfway
        // between two texts of three decimals.
        const char* text;
    } cases[] = {
        {"TS up, mm", Measure::Metric, sheetid::ArrowTopSheet, sheetid::TopSheet, +1,
         &LabelType::ts, nullptr, 13.7, "13.700"},
        {"TS up, inches", Measure::Inches, sheetid::ArrowTopSheet, sheetid::TopSheet, +1,
         &LabelType::ts, nullptr, 12.7 + 1.5875, nullptr},
        // What is read is the field's text: 6 mm shows as 0.236 inches.
        {"LS down, inches", Measure::Inches, sheetid::ArrowLeftSheet, sheetid::LeftSheet, -1,
         &LabelType::ls, nullptr, 0.236 * 25.4 - 1.5875, "0.174"},
        {"tt down, mm", Measure::Metric, sheetid::ArrowTopToTop, sheetid::TopToTop, -1,
         &LabelType::tt, nullptr, 24.4, "24.400"},
        {"ll up, mm", Measure::Metric, sheetid::ArrowLeftToLeft, sheetid::LeftToLeft, +1,
         &LabelType::ll, nullptr, 70, "70.000"},
        {"w up, inches", Measure::Inches, sheetid::ArrowWidth, sheetid::Width, +1, nullptr,
         &LabelType::w, 64, "2.520"},
        {"h down, inches", Measure::Inches, sheetid::ArrowHeight, sheetid::Height, -1, nullptr,
         &LabelType::h, 24, "0.945"},
        {"w down, mm", Measure::Metric, sheetid::ArrowWidth, sheetid::Width, -1, nullptr,
         &LabelType::w, 62, "62"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh port, record and dialog for each row, so steps do not add up from one row to the
        // next.
        ScriptedPort port;
        LabelType t = sampleType();
        SheetDesign d(t, c.measure, port);
        if (c.direction > 0)
            d.arrowUp(c.arrow);
        else
            d.arrowDown(c.arrow);
        // Cancel comes before the record is looked at, so a changed value can only have been
        // stored by the arrow and not by OK.
        d.pressCancel();
        if (c.real) {
            EXPECT_NEAR(t.*c.real, c.expected, 1e-6);
        } else {
            EXPECT_EQ(t.*c.whole, c.expected);
        }
        if (c.text) {
            EXPECT_EQ(d.text(c.field), c.text);
        }
        EXPECT_TRUE(port.shown.empty());
    }
}

TEST(SheetDesign, CancelKeepsArrowChangesButNotTyping) {
    ScriptedPort port;
    LabelType t = sampleType();
    SheetDesign d(t, Measure::Metric, port);
    d.setText(sheetid::TopSheet, "20");
    // 20 typed, less one step of 1 mm, stores 19; stepping from the record's 12.7 would have given
    // 11.7.
    d.arrowDown(sheetid::ArrowTopSheet); // reads the typed 20 first
    d.setText(sheetid::LeftSheet, "99");
    d.setText(sheetid::Name, "Other");
    d.pressCancel();
    EXPECT_EQ(d.result(), DialogResult::Cancel);
    EXPECT_EQ(t.ts, 19.0);
    // 99 was typed, but no arrow of that field was pressed, so the record keeps its 6.
    EXPECT_EQ(t.ls, 6.0);
    EXPECT_EQ(t.name.view(), "3.5 Disk");
    EXPECT_EQ(d.text(sheetid::TopSheet), "19.000");
}

TEST(SheetDesign, OkChecksAndTheirMessages) {
    struct Case {
        const char* name;
        Measure measure;
        // Field id and text, put into the dialog in this order before OK; fields not named keep
        // the sample's values.
        std::vector<std::pair<int, const char*>> typed;
        // The warnings expected, in order, without the closing question, which the loop adds.
        // Width adds up across x ll + ls: 3 x 70 + 6 = 216 fails, 213 passes. Both margins are
        // measured against 6 mm, so ts 3 is short by 3.000; in inches 0.236 - 0.1 gives 0.136.
        std::vector<Shown> messages;
    } cases[] = {
        {"all good", Measure::Metric, {}, {}},
        {"215 exactly is no width error, side margin short by 1",
         Measure::Metric,
         {{sheetid::LeftSheet, "5"}},
         {{"Ensure that label width is at least 1.000 mms less than actual", "Side Margin Error"}}},
        {"213 is no width error", Measure::Metric, {{sheetid::LeftToLeft, "69"}}, {}},
        {"216 is a width error",
         Measure::Metric,
         {{sheetid::LeftToLeft, "70"}},
         {{"Check Number of labels across, LS and ll", "Width Error"}}},
        {"LS 4",
         Measure::Metric,
         {{sheetid::LeftSheet, "4"}},
         {{"Ensure that label width is at least 2.000 mms less than actual", "Side Margin Error"}}},
        {"TS 3",
         Measure::Metric,
         {{sheetid::TopSheet, "3"}},
         {{"Ensure that label height is at least 3.000 mms less than actual", "Top Margin Error"}}},
        {"LS short in inches",
         Measure::Inches,
         {{sheetid::LeftSheet, "0.1"}},
         {{"Ensure that label width is at least 0.136 inches less than actual",
           "Side Margin Error"}}},
        {"w 64 over ll 63.5",
         Measure::Metric,
         {{sheetid::LeftToLeft, "63.5"}, {sheetid::Width, "64"}, {sheetid::Across, "2"}},
         {{"Check width and left to left dimensions", "Overlapping Labels"}}},
        {"w 63 within ll 63.5",
         Measure::Metric,
         {{sheetid::LeftToLeft, "63.5"}, {sheetid::Width, "63"}, {sheetid::Across, "2"}},
         {}},
        {"h over tt",
         Measure::Metric,
         {{sheetid::Height, "26"}},
         {{"Check height and top to top dimensions", "Overlapping Labels"}}},
        {"every check in order",
         Measure::Metric,
         {{sheetid::Across, "3"},
          {sheetid::LeftToLeft, "80"},
          {sheetid::LeftSheet, "0"},
          {sheetid::TopSheet, "0"},
          {sheetid::Width, "81"},
          {sheetid::Height, "30"}},
         {{"Check Number of labels across, LS and ll", "Width Error"},
          {"Ensure that label width is at least 6.000 mms less than actual", "Side Margin Error"},
          {"Ensure that label height is at least 6.000 mms less than actual", "Top Margin Error"},
          {"Check width and left to left dimensions", "Overlapping Labels"},
          {"Check height and top to top dimensions", "Overlapping Labels"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelType t = sampleType();
        ScriptedPort port;
        SheetDesign d(t, c.measure, port);
        for (const auto& [id, text] : c.typed)
            d.setText(id, text);
        // No answers are scripted, so the port's own reply to the closing question must be one
        // that lets the save go on.
        EXPECT_EQ(d.pressOk(), DialogResult::Ok);
        auto seen = shown(port);
        // Without a warning the question whether to save must not appear either.
        if (c.messages.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            auto expected = c.messages;
            // However many warnings came before, the question is asked once and last.
            expected.push_back({"Save Dimensions as is?", "Warnings Present"});
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(port.shown.back().buttons, Buttons::OkCancel);
        }
    }
}

TEST(SheetDesign, CancelAtTheWarningLeavesTheDialogOpen) {
    ScriptedPort port;
    LabelType t = sampleType();
    SheetDesign d(t, Measure::Metric, port);
    d.setText(sheetid::Height, "30");
    // Height 30 exceeds tt 25.4: the first answer closes that warning, the second refuses to save.
    port.answers = {Answer::Ok, Answer::Cancel};
    EXPECT_EQ(d.pressOk(), DialogResult::Open);
    EXPECT_EQ(d.result(), DialogResult::Open);
    EXPECT_EQ(t.h, 30); // stored all the same
    // The same dialog can be corrected and pressed again; 25 fits in 25.4, so this time there is
    // nothing to ask.
    d.setText(sheetid::Height, "25");
    EXPECT_EQ(d.pressOk(), DialogResult::Ok);
}

TEST(SheetDesign, TestStoresDimensionsWithoutChecks) {
    ScriptedPort port;
    LabelType t = sampleType();
    std::vector<LabelType> printed;
    // The callback copies the record, so the checks below see it as it was at the moment of the
    // test print.
    SheetDesign d(t, Measure::Metric, port, [&](const LabelType& x) { printed.push_back(x); });
    d.setText(sheetid::Name, "Renamed");
    d.setText(sheetid::Height, "40");
    // On OK, this margin below 6 and the height above 25.4 would each bring a warning; Test must
    // show none.
    d.setText(sheetid::LeftSheet, "1");
    d.checkRadio(sheetid::Letter);
    d.pressTest();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].h, 40);
    EXPECT_EQ(printed[0].ls, 1.0);
    // Test stores the dimensions only: the typed name and the newly checked Letter button do not
    // reach the record.
    EXPECT_EQ(printed[0].name.view(), "3.5 Disk");
    EXPECT_EQ(printed[0].sheetSize, 2);
    EXPECT_TRUE(port.shown.empty());
    EXPECT_EQ(d.result(), DialogResult::Open);
}
