// Collecting a report and the report file.
#include "printing/reports.h"

#include "catalogue/sidecar.h"
#include "listings/textforms.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/codepage.h"

namespace floppex {
// Turns a box into report rows and the rows into comma-separated text. The collectors walk disks
// and entries in catalogue order, pass over entries of size 0 and stop at the first row the list
// refuses, which boundedInsert reports with the row count from before the attempt. Sorting is left
// to the list, which gets its key when it is made. The line functions then quote each field, and
// the file report joins the lines in list order and writes them in one go.
bool boundedInsert(ReportRowList& list, const ReportRow& row, UserInterfacePort& port) {
    const int count = list.size();
    if (list.tryInsert(row) == InsertOutcome::Inserted) return true;
    port.messageBox(rowRefusalMessage(count));
    return false;
}

bool collectReportRows(const StorageBox& box, ReportRowList& list, UserInterfacePort& port,
                       const EntryVisitor& onEntry) {
    for (const auto& disk : box.disks)
        for (const FileEntry& e : disk->files) {
            // Called before the size test, so the visitor also sees entries that get no row; an
            // empty std::function would throw if called.
            if (onEntry) onEntry(*disk, e);
            if (e.size != 0 && !boundedInsert(list, ReportRow::make(*disk, e), port)) return false;
        }
    return true;
}

bool collectShownReportRows(const StorageBox& box, ReportRowList& list, UserInterfacePort& port,
                            int defaultCodePage, const EntryVisitor& onEntry) {
    for (const auto& disk : box.disks) {
        // Worked out once per disk, as its entries share one code page.
        const auto codePage =
            static_cast<std::uint16_t>(effectiveCodePage(box, *disk, defaultCodePage));
        for (const FileEntry& e : disk->files) {
            if (onEntry) onEntry(*disk, e);
            if (e.size == 0) continue;
            ReportRow row = ReportRow::make(*disk, e);
            // Set before the insert, which is handed the finished row.
            row.codePage = codePage;
            if (!boundedInsert(list, row, port)) return false;
        }
    }
    return true;
}

// The name a"b comes out as "a""b", and an empty text as a pair of quotes.
std::string quotedField(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 2);
    s.push_back('"');
    for (char c : text) {
        // Doubled so that spreadsheets and CSV readers keep the field whole; a control
        // character from a disk is written as \xHH, so that the file is safe to show.
        if (c == '"') s.push_back('"');
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative
        // and be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            s += escapeControls(std::string_view(&c, 1));
        else
            s.push_back(c);
    }
    s.push_back('"');
    return s;
}

std::string reportFileLine(const ReportRow& row, DateOrder dateOrder) {
    std::string line;
    line.reserve(128);
    line += quotedField(row.name);
    line += ',';
    line += quotedField(sizeText(row.size));
    line += ',';
    line += quotedField(dateText(row.dateTime, dateOrder));
    line += ',';
    line += quotedField(timeText(row.dateTime));
    line += ',';
    // An absent directory writes nothing between its commas, not even quotes, so the line keeps
    // its seven fields. The comment below is treated alike.
    if (row.directory) line += quotedField(*row.directory);
    line += ',';
    line += quotedField(row.diskTitle);
    line += ',';
    if (row.comment) line += quotedField(*row.comment);
    line += "\r\n";
    return line;
}

std::string reportFileLineUtf8(const ReportRow& row, DateOrder dateOrder) {
    // Here every text shares the box's code page, so the finished line can be converted as a
    // whole.
    if (row.codePage == kBoxCodePage) return cp1252ToUtf8(reportFileLine(row, dateOrder));
    // The texts in UTF-8 first: a line of two code pages has no one conversion.
    const std::string name = codePageToUtf8(row.name, row.codePage);
    // The disk title is read as 1252 whatever the row's code page, unlike the name, directory and
    // comment.
    const std::string title = cp1252ToUtf8(row.diskTitle);
    const std::string directory = row.directory ? codePageToUtf8(*row.directory, row.codePage) : "";
    const std::string comment = row.comment ? codePageToUtf8(*row.comment, row.codePage) : "";
    ReportRow shown = row;
    shown.name = name;
    shown.diskTitle = title;
    // Guarded so that an absent directory stays absent; assigning the empty string would print a
    // pair of quotes instead of nothing.
    if (row.directory) shown.directory = directory;
    if (row.comment) shown.comment = comment;
    // Quoting after the conversion does no harm to UTF-8, since the bytes of its multi-byte
    // characters are all 0x80 or above and match neither the quote nor the control test.
    return reportFileLine(shown, dateOrder);
}

std::string rowText(const ReportRow& row, std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? codePageToUtf8(text, row.codePage)
                                          : codePageToCp1252(text, row.codePage);
}

std::string reportFileText(const ReportRowList& rows, DateOrder dateOrder) {
    std::string text;
    for (const ReportRow& r : rows)
        text += reportFileLine(r, dateOrder);
    return text;
}

bool writeReportFile(const StorageBox& box, ReportSort key, const std::string& path,
                     DateOrder dateOrder, UserInterfacePort& port, RowMemoryProbe probe) {
    ReportRowList rows =
        ReportRowList::forDestination(ReportDestination::File, key, std::move(probe));
    // A false result is not treated as failure: the user has seen the limit message, and the file
    // is written with the rows collected so far.
    collectReportRows(box, rows, port);
    std::string text = reportFileText(rows, dateOrder);
    // The bytes are passed as a view of text, which therefore has to stay alive and unchanged
    // during the write.
    Status w = writeFileAtomically(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!w.ok()) {
        port.message("Cannot write " + path + (w.reason.empty() ? "" : ": " + w.reason), "Error",
                     Buttons::Ok, Icon::Stop, Owner::Window);
        return false;
    }
    return true;
}

bool runFileReport(const StorageBox& box, ReportSort key, const std::string& homeDir,
                   DateOrder dateOrder, UserInterfacePort& port) {
    auto path = port.chooseFile({FileKind::Report, homeDir + "/"});
    // Cancelling gives the same false as a failed write, but shows no message and collects
    // nothing.
    if (!path) return false;
    return writeReportFile(box, key, *path, dateOrder, port);
}

} // namespace floppex
