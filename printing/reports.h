// Reports of a storage box: collecting the rows with the limit messages, and the
// comma-separated report file.
#pragma once

#include "listings/rows.h"
#include "platform/surface.h"
#include "platform/systemsettings.h"
#include "platform/uiport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// Calls onEntry for every entry met while collecting (size 0 included; the screen report
/// measures its columns over them).
using EntryVisitor = std::function<void(const DiskRecord&, const FileEntry&)>;

/// The bounded insert with its limit message: false when the row was refused, after
/// rowRefusalMessage was shown.
bool boundedInsert(ReportRowList& list, const ReportRow& row, UserInterfacePort& port);

/// Collects a report: a row for every entry whose size is not 0, disks and entries in
/// catalogue order, until the bounded insert refuses one (its message is shown). Returns
/// false when collecting stopped early.
bool collectReportRows(const StorageBox& box, ReportRowList& list, UserInterfacePort& port,
                       const EntryVisitor& onEntry = {});
/// The same, each row marked with its disk's code page (its own, else defaultCodePage), for
/// a report a user reads rather than a report file.
bool collectShownReportRows(const StorageBox& box, ReportRowList& list, UserInterfacePort& port,
                            int defaultCodePage, const EntryVisitor& onEntry = {});

/// A text in double quotes, inner double quotes doubled.
std::string quotedField(std::string_view text);
/// One line of the report file, CR LF included: "name","size","date","time",
/// then the directory in quotes or nothing, the disk title in quotes, the comment in quotes
/// or nothing; seven comma-separated fields.
std::string reportFileLine(const ReportRow& row, DateOrder dateOrder);
/// The line in UTF-8, the disk's texts read in the row's code page (floppex-cli's standard
/// output and the clipboard; the report file keeps the box's bytes).
std::string reportFileLineUtf8(const ReportRow& row, DateOrder dateOrder);
/// A row's disk text (name, comment or directory) for a page: in UTF-8, or in the nearest
/// 1252 has.
std::string rowText(const ReportRow& row, std::string_view text, TextEncoding encoding);
/// All lines of a report file, in list order.
std::string reportFileText(const ReportRowList& rows, DateOrder dateOrder);

/// Collects the rows of box by key and writes the report file at path atomically. A
/// write failure is reported (caption "Error") and gives false.
bool writeReportFile(const StorageBox& box, ReportSort key, const std::string& path,
                     DateOrder dateOrder, UserInterfacePort& port, RowMemoryProbe probe = {});

/// The File destination of the Report command: asks for the file (the home directory's
/// report files), then writes it; false when cancelled or when writing failed.
bool runFileReport(const StorageBox& box, ReportSort key, const std::string& homeDir,
                   DateOrder dateOrder, UserInterfacePort& port);

} // namespace floppex
