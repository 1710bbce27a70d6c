// The PDF and printer devices: page caps and offset from the page layout, document title,
// pages ejected, checked on the files with poppler's pdfinfo.
#include "render/qtprintdevices.h"
#include "render/qtprinterdevice.h"
#include "support/poppler.h"
#include "support/tempdir.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <string>

namespace floppex {
namespace {

using test::havePoppler;
using test::pdfField;

TEST(PdfPrintDevice, CapsOfTheWholePageAndAZeroOffsetThatCounts) {
    test::TempDir dir;
    struct Case {
        PaperSize paper;
        int dpi;
        // Pixels first, then millimetres, each rounded: A4 at 300 dpi is 210 / 25.4 x 300 = 2480
        // wide, and Letter's 215.9 mm becomes 216.
        DeviceCaps caps;
    } cases[] = {{PaperSize::A4, 300, {2480, 3508, 210, 297}},
                 {PaperSize::Letter, 300, {2550, 3300, 216, 279}},
                 {PaperSize::A4, 150, {1240, 1754, 210, 297}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        PdfPrintDevice dev(dir.file("x.pdf"), c.paper, c.dpi);
        EXPECT_EQ(dev.caps(), c.caps);
        // An offset of zero must be present as a value, which is different from a device that
        // reports no offset at all.
        ASSERT_TRUE(dev.printingOffset().has_value());
        EXPECT_EQ(*dev.printingOffset(), (Point{0, 0}));
    }
}

TEST(PdfPrintDevice, TitleAndPagesAsTheJobEjectedThem) {
    if (!havePoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) missing";
    test::TempDir dir;
    // The page after the last new page call counts only if something is drawn on it: one call and
    // no drawing gives 1 page, two calls give 2, the second of them blank.
    struct Case {
        const char* name;
        int newPages;   // new page calls
        bool drawAfter; // drawing after the last new page
        int wantPages;
    } cases[] = {
        {"one", 0, true, 1}, {"ejected", 1, false, 1}, {"two", 1, true, 2}, {"blank", 2, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(std::string(c.name) + ".pdf");
        {
            // The inner scope destroys the device before pdfinfo opens the file.
            PdfPrintDevice dev(path, PaperSize::A4);
            ASSERT_TRUE(dev.startDocument("Floppex Labels"));
            dev.surface().line({100, 100}, {500, 100});
            for (int i = 0; i < c.newPages; ++i)
                EXPECT_TRUE(dev.newPage());
            if (c.drawAfter) dev.surface().line({100, 200}, {500, 200});
            EXPECT_TRUE(dev.endDocument());
        }
        EXPECT_EQ(pdfField(path, "Title"), "Floppex Labels");
        EXPECT_EQ(pdfField(path, "Pages"), std::to_string(c.wantPages));
        // A4 in points: 210 / 25.4 x 72 is about 595, 297 gives 842. Only this part is searched
        // for, as pdfinfo may print more on the line.
        EXPECT_NE(pdfField(path, "Page size").find("595 x 842"), std::string::npos);
    }
}

TEST(PdfPrintDevice, UnwritablePathDoesNotStart) {
    PdfPrintDevice dev("/nonexistent-dir/x.pdf", PaperSize::A4);
    EXPECT_FALSE(dev.startDocument("Floppex Report"));
    // Ending a document that never started reports failure too.
    EXPECT_FALSE(dev.endDocument());
}

TEST(PrinterPrintDevice, WorksWithThePrintersPdfOutput) {
    if (!havePoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) missing";
    test::TempDir dir;
    std::string path = dir.file("printer.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Left 10, top 5, right 10, bottom 5. The caps describe the area inside them, 210 - 20 =
        // 190 by 297 - 10 = 287 mm, and the offset is the left and top margin in pixels: 10 / 25.4
        // x 300 = 118 and 59.
        printer.setPageMargins(QMarginsF(10, 5, 10, 5), QPageLayout::Millimeter);
        // This device only borrows the printer, which is declared first and so outlives it.
        PrinterPrintDevice dev(printer);
        DeviceCaps caps = dev.caps();
        EXPECT_EQ(caps.horzSize, 190);
        EXPECT_EQ(caps.vertSize, 287);
        // One pixel of tolerance here and for the offset leaves room for rounding of the margins.
        EXPECT_NEAR(caps.horzRes, 2244, 1);
        ASSERT_TRUE(dev.printingOffset().has_value());
        EXPECT_NEAR(dev.printingOffset()->x, 118, 1);
        EXPECT_NEAR(dev.printingOffset()->y, 59, 1);
        ASSERT_TRUE(dev.startDocument("Floppex Align Labels"));
        dev.surface().rectangle({0, 0, 500, 500});
        EXPECT_TRUE(dev.newPage());
        dev.surface().rectangle({0, 0, 500, 500});
        EXPECT_TRUE(dev.endDocument());
    }
    EXPECT_EQ(pdfField(path, "Title"), "Floppex Align Labels");
    EXPECT_EQ(pdfField(path, "Pages"), "2");

    // A device that owns its printer, left while the document still runs.
    std::string owned = dir.file("owned.pdf");
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(owned));
        // Ownership of the printer moves into the device. No endDocument follows, so destroying
        // the device at the end of the scope has to finish the file, or pdfinfo would find no
        // title.
        auto dev = std::make_shared<PrinterPrintDevice>(std::move(printer));
        ASSERT_TRUE(dev->startDocument("Floppex Report"));
        dev->surface().line({0, 0}, {100, 100});
    }
    EXPECT_EQ(pdfField(owned, "Title"), "Floppex Report");
}

TEST(PaperSize, Names) {
    EXPECT_EQ(paperSizeFromName("A4"), PaperSize::A4);
    // Case does not matter in a name, and an unknown name gives no value instead of a default.
    EXPECT_EQ(paperSizeFromName("letter"), PaperSize::Letter);
    EXPECT_EQ(paperSizeFromName("legal"), std::nullopt);
    // The test main runs in the C locale, whose paper is A4.
    EXPECT_EQ(localePaperSize(), PaperSize::A4);
}

} // namespace
} // namespace floppex
