// The printed report: the rows of a box in columns of the body font, a header on every
// page with the header text, the date, the box path and the page number.
#pragma once

#include "catalogue/records.h"
#include "printing/printjob.h"
#include "printing/reports.h"

#include <string>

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
};

/// Collects the rows of box by key, starts "Floppex Report" and prints them; the job is
/// ended. False when the job did not start (the rows are discarded).
bool printReport(const StorageBox& box, ReportSort key, PrintJob& job, UserInterfacePort& port,
                 const ReportPrintOptions& options);

} // namespace floppex
