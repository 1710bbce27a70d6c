// floppex-cli prints on a CUPS queue: the one named, else the server's default; the job
// that the queue spooled holds the words of the PDF that --pdf writes, at their sizes.
// These run beside a server of their own (tests/install/cups_server.py) and skip alone.
#include "support/poppler.h"
#include "support/printhome.h"
#include "support/printqueue.h"
#include "support/runcli.h"

#include <gtest/gtest.h>

#include <regex>

namespace floppex::test {
namespace {

int jobOf(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(", job ([0-9]+)")) ? std::stoi(m[1]) : 0;
}

void expectSameWordsAndSizes(const std::string& spooled, const std::string& direct) {
    auto got = pdfWords(spooled), want = pdfWords(direct);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_NEAR(got[i].height(), want[i].height(), 0.04 * want[i].height() + 0.5);
        EXPECT_NEAR(got[i].width(), want[i].width(), 0.04 * want[i].width() + 0.5);
        // The same place on the A4 sheet, within a point.
        EXPECT_NEAR(got[i].xMin, want[i].xMin, 1.0);
        EXPECT_NEAR(got[i].yMin, want[i].yMin, 1.0);
    }
}

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        auto q = testQueue();
        if (!q) GTEST_SKIP() << "runs beside its own CUPS server (Linux.CliPrintsOnACupsQueue)";
        if (!havePoppler()) GTEST_SKIP() << "not installed: poppler-utils";
        queue = *q;
        box = writePrintHome(home);
    }
    std::string cli(const std::string& command) const {
        return "--home " + shellQuote(home.path()) + " --profile " +
               shellQuote(home.file("win.ini")) + " " + command;
    }
    TempDir home;
    std::string queue, box;
};

TEST_F(PrintQueue, LabelsAndReportsOnTheNamedQueueAndTheDefaultOne) {
    const std::string labels = "labels " + shellQuote(box) +
                               " --type 'Sheet 3x6' --design Standard --disk Work --disk Apps";
    auto direct = runCli(cli(labels + " --pdf " + shellQuote(home.file("labels.pdf"))));
    ASSERT_EQ(direct.code, 0) << direct.err;
    // Named, and (with neither --pdf nor --printer) the server's default; the paper is the
    // queue's A4 without --page.
    for (const std::string& how :
         {" --printer " + queue, std::string(" -P ") + queue, std::string()}) {
        SCOPED_TRACE(how);
        auto r = runCli(cli(labels + how));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("2 labels on 1 page: printer " + queue + ", job "), std::string::npos)
            << r.out;
        const SpooledJob job = spooledJob(jobOf(r.out));
        ASSERT_FALSE(job.printed.empty()) << "the queue printed no job";
        EXPECT_EQ(pdfField(job.document, "Title"), "Floppex Labels");
        EXPECT_NE(pdfField(job.printed, "Page size").find("(A4)"), std::string::npos);
        expectSameWordsAndSizes(job.document, home.file("labels.pdf"));
    }

    const std::string report = "report " + shellQuote(box) + " --sort name";
    direct = runCli(cli(report + " --pdf " + shellQuote(home.file("report.pdf"))));
    ASSERT_EQ(direct.code, 0) << direct.err;
    auto r = runCli(cli(report + " --printer " + queue));
    ASSERT_EQ(r.code, 0) << r.err;
    const SpooledJob job = spooledJob(jobOf(r.out));
    ASSERT_FALSE(job.printed.empty()) << r.out;
    EXPECT_EQ(pdfField(job.document, "Title"), "Floppex Report");
    expectSameWordsAndSizes(job.document, home.file("report.pdf"));
    // The report's heading is 16 points high, its lines 10.
    auto words = pdfWords(job.document);
    ASSERT_GE(words.size(), 10u);
    EXPECT_NEAR(words[0].height(), 16, 0.6) << words[0].text;
    EXPECT_NEAR(words.back().height(), 10, 0.4) << words.back().text;

    // The alignment sheet goes there too.
    r = runCli(cli("align --type 'Sheet 3x6' -P " + queue));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pdfField(spooledJob(jobOf(r.out)).document, "Title"), "Floppex Align Labels")
        << r.out;
}

TEST_F(PrintQueue, AnUnknownPrinterAndNoDefaultAreSaid) {
    auto r = runCli(cli("align --type 'Sheet 3x6' --printer no-such-printer"));
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "Error: The printer did not take the job: no-such-printer: there is no "
                     "printer \"no-such-printer\"\n");
    // A server without a default destination (here: none at all).
    r = runShell("CUPS_SERVER=" + shellQuote(home.file("none.sock")) + " " +
                 shellQuote(FLOPPEX_CLI) + " " + cli("align --type 'Sheet 3x6'"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "There is no default printer: name one with --printer NAME (lpstat -p lists "
                     "them), or write a PDF with --pdf FILE\n");
    // What prints to a file or the standard output stays as it was.
    r = runCli(cli("report " + shellQuote(box) + " --sort disk"));
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Work"), std::string::npos);
}

} // namespace
} // namespace floppex::test
