// The printed report: the rows of a box in columns of the body font, a header on every
// page with the header text, the date, the box path and the page number.
#pragma once

#include "catalogue/records.h"
#include "printing/printjob.h"
#include "printing/reports.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace floppex {

inline constexpr const char* kReportJobName = "Floppex Report";

/// Column positions in whole millimetres from the left edge, for c millimetres per
/// character of the body font.
struct ReportColumns {
    int name = 0, size = 0, date = 0, time = 0, title = 0, comment = 0;
    friend bool operator==(const ReportColumns&, const ReportColumns&) = default;
};
ReportColumns reportColumns(double mmPerChar);

struct ReportPrintOptions {
    /// "Catalog Header" of the settings.
    std::string header;
    /// The today text, taken once when the report starts.
    std::string today;
    DateOrder dateOrder = DateOrder::MonthFirst;
    RowMemoryProbe memoryProbe = {};
    /// The code page of disks without one of their own.
    int defaultCodePage = 1252;
};

/// Collects the rows of box by key, starts "Floppex Report" and prints them; the job is
/// ended. False when the job did not start (the rows are discarded).
bool printReport(const StorageBox& box, ReportSort key, PrintJob& job, UserInterfacePort& port,
                 const ReportPrintOptions& options);

/// A line of a printed list in the report's columns: name, size, date, time, disk title,
/// and a last column of text.
struct PrintedLine {
    std::string name;
    std::int32_t size = 0;
    PackedDateTime dateTime = 0;
    std::string diskTitle;
    std::string last;
};
using LineSource = std::function<std::optional<PrintedLine>(std::size_t)>;

/// Prints count lines as the report prints its rows ("Floppex Report"), subject in the
/// header where a report has its box; a line the source has none for is left out. The job
/// is ended; false when it did not start.
bool printLines(std::string_view subject, std::size_t count, const LineSource& line, PrintJob& job,
                const ReportPrintOptions& options);

} // namespace floppex
