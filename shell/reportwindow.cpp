// The Report dialog's choices, the printed report and the report window's rows and columns.
#include "shell/reportwindow.h"

#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "printing/printjob.h"
#include "printing/reportprint.h"
#include "printing/reports.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace floppex {

namespace {

// Maps the Report dialog's buttons to sort keys and destinations and back, and carries the choice
// on to a printed report or to the report window's model. askReport opens the dialog with the
// choice held by the frame and replaces it on OK. The window model collects its rows and measures
// its columns once, in its constructor; cell and csvLines then make text from those rows on
// demand, so the date order is passed in again each time.
struct TypeButton {
    int id;
    ReportSort key;
};
// One table serves both directions. A sort key without a line here would show as the Disk button,
// and its button would sort by Disk.
constexpr TypeButton kTypeButtons[] = {{reportid::Disk, ReportSort::Disk},
                                       {reportid::Name, ReportSort::Name},
                                       {reportid::Extension, ReportSort::Extension},
                                       {reportid::Size, ReportSort::Size},
                                       {reportid::Date, ReportSort::Date}};

} // namespace

ReportSort sortOfButton(int id) {
    for (const TypeButton& b : kTypeButtons)
        if (b.id == id) return b.key;
    return ReportSort::Disk;
}

int buttonOfSort(ReportSort key) {
    for (const TypeButton& b : kTypeButtons)
        if (b.key == key) return b.id;
    return reportid::Disk;
}

// Any id other than Printer and File means Screen, so a type button's id passed by mistake does
// too.
ReportDestination destinationOfButton(int id) {
    if (id == reportid::Printer) return ReportDestination::Printer;
    if (id == reportid::File) return ReportDestination::File;
    return ReportDestination::Screen;
}

int buttonOfDestination(ReportDestination d) {
    switch (d) {
    case ReportDestination::Printer:
        return reportid::Printer;
    case ReportDestination::File:
        return reportid::File;
    case ReportDestination::Screen:
        // Screen leaves the switch to share the return below with any value outside the enum.
        break;
    }
    return reportid::Screen;
}

std::optional<ReportChoice> askReport(FrameModel& frame, UserInterfacePort& port) {
    // A reference into the frame: the assignment after OK is what makes the next dialog open with
    // these choices, and Cancel leaves them alone.
    ReportChoice& last = frame.reportChoice();
    auto answer =
        port.reportDialog({buttonOfSort(last.key), buttonOfDestination(last.destination)});
    if (!answer) return std::nullopt;
    last = {sortOfButton(answer->typeButton), destinationOfButton(answer->destinationButton)};
    return last;
}

bool printBoxReport(const StorageBox& box, ReportSort key, FrameModel& frame,
                    UserInterfacePort& port, CursorSetter cursor) {
    PrintJob job(frame.printSettings(), port, printerFrom(port), std::move(cursor));
    ReportPrintOptions options{frame.settings().catalogHeader.str(), todayText(),
                               frame.system().dateOrder};
    options.defaultCodePage = frame.defaultCodePage();
    return printReport(box, key, job, port, options);
}

ReportWindowModel::ReportWindowModel(const StorageBox& box, ReportSort key,
                                     const ScreenMetrics& screen, DateOrder order,
                                     UserInterfacePort& port, RowMemoryProbe probe,
                                     int defaultCodePage)
    : m_caption(box.path),
      m_rows(ReportRowList::forDestination(ReportDestination::Screen, key, std::move(probe))) {
    // Every entry met is measured, those of size 0 too; the titles over all disks.
    std::array<int, 5>& w = m_layout.widths;
    const CharWidths& font = screen.font;
    // A width is the sum of its characters' widths, so a size is measured from its digits
    // and each day and time of day once, however many entries share it.
    const int bytesWidth = font.width(sizeText(0)) - font.width("0");
    // One flag for each value of a 16-bit half of dateTime: the upper half is the day, the lower
    // half the time of day.
    std::vector<bool> dayMeasured(1 << 16), timeMeasured(1 << 16);
    // A single pass both fills m_rows and hands the entries to the measuring function.
    collectShownReportRows(
        box, m_rows, port, defaultCodePage, [&](const DiskRecord&, const FileEntry& e) {
            w[0] = std::max(w[0], font.width(e.name.view()));
            char digits[16];
            const char* end = std::to_chars(digits, digits + sizeof digits, e.size).ptr;
            // to_chars writes no closing null, so the view must end at the pointer it returned.
            // Adding bytesWidth holds only while sizeText puts the same text around plain digits
            // for every size.
            w[1] = std::max(w[1], font.width(std::string_view(digits, end)) + bytesWidth);
            if (!dayMeasured[e.dateTime >> 16]) {
                dayMeasured[e.dateTime >> 16] = true;
                w[2] = std::max(w[2], font.width(dateText(e.dateTime, order)));
            }
            if (!timeMeasured[e.dateTime & 0xFFFF]) {
                timeMeasured[e.dateTime & 0xFFFF] = true;
                w[3] = std::max(w[3], font.width(timeText(e.dateTime)));
            }
        });
    // Titles come from the box and not from the entries, so a disk without files widens its column
    // too.
    for (const auto& d : box.disks)
        w[4] = std::max(w[4], font.width(d->title.view()));
    // The name stays at 0 from the initialiser. Widths of 80 and 60 put the size at 95 and the
    // date at 170; the comment, in the last position, needs no width of its own.
    for (std::size_t c = 1; c < m_layout.positions.size(); ++c)
        m_layout.positions[c] = m_layout.positions[c - 1] + w[c - 1] + 15;
}

// Multiplying before dividing keeps the rounding to the end: a height of 480 gives 360, and 370 as
// the last value.
Rect ReportWindowModel::place(const ScreenMetrics& screen) {
    return {0, 10, screen.screenWidth, 10 + screen.screenHeight * 3 / 4};
}

// The row is not checked here, so the caller keeps it within rows(). Name and comment are read in
// the row's code page, the disk title as code page 1252.
std::string ReportWindowModel::cell(int row, int column, DateOrder order) const {
    const ReportRow& r = m_rows[row];
    switch (column) {
    case 0:
        return codePageToUtf8(r.name, r.codePage);
    case 1:
        return sizeText(r.size);
    case 2:
        return dateText(r.dateTime, order);
    case 3:
        return timeText(r.dateTime);
    case 4:
        return cp1252ToUtf8(r.diskTitle);
    case 5:
        return r.comment ? codePageToUtf8(*r.comment, r.codePage) : std::string();
    default:
        return {};
    }
}

// Lines follow the order of the given row numbers, and a number given twice is written twice.
std::string ReportWindowModel::csvLines(std::span<const int> rows, DateOrder order) const {
    std::string text;
    for (int r : rows)
        text += reportFileLineUtf8(m_rows[r], order);
    return text;
}

} // namespace floppex
