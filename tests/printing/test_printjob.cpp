// The font and colour settings files and the shared print job on the recording device.
#include "printing/printjob.h"
#include "printing/printsettings.h"
#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <cmath>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace floppex {
namespace {

std::vector<std::uint8_t> bytesOf(const LogFont& f) {
    auto e = f.encode();
    return {e.begin(), e.end()};
}

// The second argument is pixels per millimetre, hence the division by 25.4. A point is 1/72 inch,
// so 10 points at 300 dpi are 41.67 pixels, rounded to 42; 16 points give 66.67 and 67, 8 points
// 33.33 and 33.
TEST(PrintSettings, DefaultFontRecordsAtThreeHundredDpi) {
    struct Case {
        int points;
        int height;
    } cases[] = {{10, 42}, {16, 67}, {8, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        LogFont f = defaultFontRecord(c.points, 300 / 25.4);
        EXPECT_EQ(f.height, c.height);
        auto b = f.encode();
        // The array starts as zeros and is compared whole, so every byte not set below must be 0
        // in the record too, including the high byte of the height and the rest of the face name
        // after "Courier".
        std::array<std::uint8_t, 50> want{};
        want[0] = static_cast<std::uint8_t>(c.height);
        // The weight is stored low byte first: 0x0190 is 400.
        want[8] = 0x90; // 400
        want[9] = 0x01;
        want[14] = 3;
        want[15] = 2;
        want[17] = 2;
        std::memcpy(want.data() + 18, "Courier", 7);
        EXPECT_EQ(b, want);
    }
    // Another default printer gives other heights: 10 points at 600 dpi.
    EXPECT_EQ(defaultFontRecord(10, 600 / 25.4).height, 83);
}

// With no settings files in the directory each font falls back to its point size at 300 dpi: 16
// points for the title, 10 for the body and 8 for the third label font. Colours fall back to
// black.
TEST(PrintSettings, MissingFilesGiveTheDefaults) {
    test::TempDir dir;
    PrintSettings s = readPrintSettings(dir.path());
    EXPECT_EQ(s.titleFont().height, 67);
    EXPECT_EQ(s.bodyFont().height, 42);
    EXPECT_EQ(s.bodyFont().face(), "Courier");
    EXPECT_EQ(s.labelFonts[2].height, 33);
    EXPECT_EQ(s.titleColour(), kBlack);
    EXPECT_EQ(s.catalogColours[1], kBlack);
}

// Records are taken one after another, 50 bytes for a font and 4 for a colour, and each slot
// without a whole record keeps its default. The negative title height also checks that the sign
// survives.
TEST(PrintSettings, RecordsAreReadInOrderAndShortFilesKeepDefaultsForWhatIsMissing) {
    test::TempDir dir;
    LogFont title;
    title.height = -80;
    title.weight = 700;
    title.setFace("Tms Rmn");
    auto fnt = bytesOf(title);
    fnt.resize(fnt.size() + 30, 0xEE); // the second record is cut short
    dir.write("Catalog.FNT", fnt);     // names match without regard to case
    // Nine bytes are two whole colours and one byte over. Each record is red, green, blue and a
    // fourth byte, so the second one reads as (0, 128, 0).
    dir.write("label.clr", std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0x00, 0x80, 0x00, 0x00, 1});
    // Only two catalog colours exist, so the third record of this file is ignored.
    dir.write("catalog.clr", std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 9, 9, 9, 9});
    PrintSettings s = readPrintSettings(dir.path());
    EXPECT_EQ(s.titleFont(), title);
    EXPECT_EQ(s.bodyFont(), defaultFontRecord(10, kDefaultPrinterPixelsPerMm));
    EXPECT_EQ(s.titleColour(), rgbColour(255, 0, 0));
    EXPECT_EQ(s.bodyColour(), rgbColour(0, 128, 0));
    EXPECT_EQ(s.labelColours[2], kBlack); // one stray byte is not a record
    EXPECT_EQ(s.catalogColours[0], rgbColour(1, 2, 3));
    EXPECT_EQ(s.catalogColours[1], rgbColour(4, 5, 6));
}

// Writing must go to the file already there under another case. A second file beside it would
// leave two candidates for the next read.
TEST(PrintSettings, WrittenFilesReadBackAndReplaceTheFileOfAnyCase) {
    test::TempDir dir;
    dir.write("CATALOG.FNT", std::vector<std::uint8_t>(100, 0));
    PrintSettings s = PrintSettings::defaults();
    s.catalogFonts[1].height = -30;
    s.labelColours[0] = rgbColour(0, 0, 255);
    for (auto f : {SettingsFile::LabelFonts, SettingsFile::LabelColours, SettingsFile::CatalogFonts,
                   SettingsFile::CatalogColours})
        ASSERT_TRUE(writeSettingsFile(dir.path(), f, s));
    EXPECT_EQ(test::TempDir::read(dir.file("CATALOG.FNT")).size(), 100u);
    // This check needs a file system that tells upper from lower case; on any other, the
    // lower-case name would find the same file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("catalog.fnt")));
    EXPECT_EQ(test::TempDir::read(dir.file("label.clr")).size(), 12u);
    EXPECT_EQ(test::TempDir::read(dir.file("label.fnt")).size(), 150u);
    EXPECT_EQ(test::TempDir::read(dir.file("catalog.clr")).size(), 8u);
    // The changed values were set through the arrays and come back through the accessors: the body
    // font is the second catalog font, and the title colour is the first label colour, not a
    // catalog colour.
    PrintSettings back = readPrintSettings(dir.path());
    EXPECT_EQ(back.bodyFont().height, -30);
    EXPECT_EQ(back.titleColour(), rgbColour(0, 0, 255));
}

// The job is declared last because it is built from the settings, the port and callbacks that use
// the other members. The callbacks reach those members through this when they are called, so a
// test may swap the device or set cancel after construction as long as it does so before start. A
// copy of the fixture would still point at the original.
struct JobFixture {
    PrintSettings settings = PrintSettings::defaults();
    test::ScriptedPort port;
    std::shared_ptr<RecordingPrintDevice> device = std::make_shared<RecordingPrintDevice>();
    std::vector<CursorShape> cursors;
    bool cancel = false;
    PrintJob job{settings, port,
                 [this]() -> std::shared_ptr<PrintDevice> {
                     // The lambda spells out its return type because a null pointer and the device
                     // would otherwise deduce two different types. A null device is how the job
                     // learns that the dialog was cancelled.
                     if (cancel) return nullptr;
                     return device;
                 },
                 [this](CursorShape c) { cursors.push_back(c); }};
};

// Cancelling is the user's own choice, so start returns false without a message and without
// touching the device.
TEST(PrintJob, CancelledPrinterDialogStartsNothingAndSaysNothing) {
    JobFixture f;
    f.cancel = true;
    EXPECT_FALSE(f.job.start("Floppex Report"));
    EXPECT_FALSE(f.job.running());
    EXPECT_TRUE(f.port.shown.empty());
    EXPECT_TRUE(f.device->steps().empty());
}

// Unlike a cancelled dialog, a device that refuses to start is reported to the user, and the job
// must not count as running afterwards.
TEST(PrintJob, FailingStartShowsTheInitialisationMessage) {
    JobFixture f;
    f.device->failStart = true;
    EXPECT_FALSE(f.job.start("Floppex Report"));
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].text, "Printer initialization failed");
    EXPECT_EQ(f.port.shown[0].caption, "Error");
    EXPECT_EQ(f.port.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(f.port.shown[0].owner, Owner::Frame);
    EXPECT_FALSE(f.job.running());
}

// The recording device is an A4 page of 2480 by 3508 pixels, 210 by 297 millimetres. Start
// measures both fonts and leaves the title font selected. No "page" step is recorded yet, since
// that step stands for finishing a page and not for opening one.
TEST(PrintJob, StartMeasuresThePageAndTheFonts) {
    JobFixture f;
    ASSERT_TRUE(f.job.start("Floppex Report"));
    EXPECT_EQ(f.device->steps(), std::vector<std::string>{"start:Floppex Report"});
    EXPECT_DOUBLE_EQ(f.job.scaleX(), 2480.0 / 210);
    EXPECT_DOUBLE_EQ(f.job.scaleY(), 3508.0 / 297);
    EXPECT_EQ(f.job.pageWidth(), 210);
    EXPECT_EQ(f.job.pageHeight(), 297);
    // Recording metrics: the cell is the record's height, characters half of it.
    EXPECT_EQ(f.job.bodyLineHeight(), 42);
    EXPECT_EQ(f.job.titleLineHeight(), 67);
    EXPECT_EQ(f.job.averageCharWidth(), 21);
    EXPECT_EQ(f.device->pages().back()->state().font, f.settings.titleFont());
    EXPECT_EQ(f.cursors, std::vector<CursorShape>{CursorShape::Hourglass});
}

// catalog.fnt counts pixels of a 300-dpi printer; a job draws the same point sizes on a
// printer of any resolution.
TEST(PrintJob, FontsKeepTheirSizeOnEveryPrinter) {
    // The stored pixel heights are scaled, not the point sizes: at 600 dpi the title is 2 x 67 =
    // 134, where 16 points worked out afresh would give 133. At 150 dpi half of 67 is 33.5, which
    // becomes 34.
    const struct {
        int dpi, title, body;
    } cases[] = {{150, 34, 21}, {300, 67, 42}, {600, 134, 84}, {1200, 268, 168}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        JobFixture f;
        // The page keeps its A4 size in millimetres and only the pixel counts change, each rounded
        // to a whole pixel.
        f.device = std::make_shared<RecordingPrintDevice>(
            DeviceCaps{static_cast<int>(std::lround(210 * c.dpi / 25.4)),
                       static_cast<int>(std::lround(297 * c.dpi / 25.4)), 210, 297},
            Point{0, 0});
        ASSERT_TRUE(f.job.start("Floppex Report"));
        EXPECT_EQ(f.job.titleLineHeight(), c.title);
        EXPECT_EQ(f.job.bodyLineHeight(), c.body);
        f.job.selectBodyFont();
        EXPECT_EQ(f.device->pages().back()->state().font.height, c.body);
        EXPECT_EQ(f.device->pages().back()->state().font.face(), "Courier");
        // The settings themselves keep the heights they are stored with.
        EXPECT_EQ(f.settings.bodyFont().height, 42);
    }
}

// Positions are given in millimetres and turned into pixels, while the line advance is the pixel
// height of the selected font. Drawing at a column leaves the line where it is unless the
// advancing form is used, so "b" and "c" share y 161 and only "c" moves on to 203.
TEST(PrintJob, TextPrimitivesPlaceInMillimetres) {
    JobFixture f;
    // The colours are changed after the job was built and still take effect, so the job has to
    // look at these settings and not at a copy made on construction.
    f.settings.labelColours = {rgbColour(255, 0, 0), rgbColour(0, 0, 255), kBlack};
    ASSERT_TRUE(f.job.start("Floppex Report"));
    f.job.selectBodyFont();
    f.job.placeAndDraw(20, 10, "a"); // (236, 119), then down 42
    f.job.drawAtColumn(10, "b");     // (118, 161)
    f.job.drawAtColumnAndAdvance(30.5, "c");
    EXPECT_EQ(f.job.textPosition(), (Point{360, 203}));
    EXPECT_EQ(f.job.currentLine(), 17); // 203 / 11.81 = 17.2
    f.job.selectTitleFont();
    f.job.placeAndDraw(0, 0, "T");
    auto texts = f.device->pages().back()->callsOf(RecordedCall::Kind::TextOut);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].points[0], (Point{236, 119}));
    EXPECT_EQ(texts[1].points[0], (Point{118, 161}));
    EXPECT_EQ(texts[2].points[0], (Point{360, 161}));
    EXPECT_EQ(texts[2].state.textColour, rgbColour(0, 0, 255));
    EXPECT_EQ(texts[2].state.font, f.settings.bodyFont());
    // Placing adds one pixel to the height: 0 mm gives y 1, just as 10 mm gave 118 + 1 = 119
    // above. The title line of 67 then leads to 68.
    EXPECT_EQ(texts[3].points[0], (Point{0, 1}));
    EXPECT_EQ(texts[3].state.textColour, rgbColour(255, 0, 0));
    EXPECT_EQ(f.job.textPosition(), (Point{0, 68}));
}

// The device had its own font before the job, and end must put it back. The steps show one "page"
// from the new page and a second from end, which ejects the page still open before closing the
// document.
TEST(PrintJob, EndEjectsTheLastPageAndRestores) {
    JobFixture f;
    LogFont before;
    before.setFace("helv");
    f.device->surface().setFont(before);
    ASSERT_TRUE(f.job.start("Floppex Labels"));
    // A position away from the origin makes the reset by the new page visible.
    f.job.setTextPosition({5, 500});
    f.job.newPage();
    EXPECT_EQ(f.job.textPosition(), (Point{0, 0}));
    f.job.end();
    EXPECT_FALSE(f.job.running());
    EXPECT_EQ(f.device->steps(),
              (std::vector<std::string>{"start:Floppex Labels", "page", "page", "end"}));
    EXPECT_EQ(f.device->pages().back()->state().font, before);
    EXPECT_EQ(f.cursors, (std::vector<CursorShape>{CursorShape::Hourglass, CursorShape::Arrow}));
}

// After the first failure the job sends no further document steps: the second new page and the end
// of the document are both left out, so only one "page" is recorded. Drawing still reaches the
// current page, and end still takes the job out of the running state.
TEST(PrintJob, AFailedNewPageStopsTheFollowingDocumentSteps) {
    JobFixture f;
    ASSERT_TRUE(f.job.start("Floppex Report"));
    f.device->failNewPage = true;
    f.job.newPage();
    f.job.newPage();
    f.job.surface().textOut({1, 1}, "still drawn");
    f.job.end();
    EXPECT_EQ(f.device->steps(), (std::vector<std::string>{"start:Floppex Report", "page"}));
    EXPECT_EQ(f.device->pages().back()->callsOf(RecordedCall::Kind::TextOut).size(), 1u);
    EXPECT_FALSE(f.job.running());
}

} // namespace
} // namespace floppex
