// The Report command without its widgets: the Report dialog's choices, remembered for the
// run; the printed report through the print dialog; and the report window (TReportWindow)
// with its rows, its measured columns and its place.
#pragma once

#include "listings/rows.h"
#include "platform/printdevice.h"
#include "platform/uiport.h"
#include "shell/framemodel.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace floppex {

/// The Report dialog's radio buttons: the type of report, then the destination.
namespace reportid {
inline constexpr int Disk = 101;
inline constexpr int Name = 102;
inline constexpr int Extension = 103;
inline constexpr int Size = 104;
inline constexpr int Date = 105;
inline constexpr int Screen = 106;
inline constexpr int Printer = 107;
inline constexpr int File = 108;
} // namespace reportid

/// The sort key of a type button (Disk 5, Name 1, Extension 2, Size 3, Date 4) and back.
ReportSort sortOfButton(int id);
int buttonOfSort(ReportSort key);
ReportDestination destinationOfButton(int id);
int buttonOfDestination(ReportDestination destination);

/// The Report dialog with the choices of its last OK in this run (Disk and Screen at first);
/// OK's choices are remembered. std::nullopt on Cancel.
std::optional<ReportChoice> askReport(FrameModel& frame, UserInterfacePort& port);

/// The printer report of a box: the print dialog, then "Floppex Report" with the header
/// text of the settings and today's date. False when nothing was printed.
bool printBoxReport(const StorageBox& box, ReportSort key, FrameModel& frame,
                    UserInterfacePort& port, CursorSetter cursor = {});

/// The five measured columns of the report window (widest name, size, date and time text
/// over every entry met, widest disk title of the box) and the six positions: the name at 0,
/// each next column 15 pixels after the widest text of the one before.
struct ReportLayout {
    std::array<int, 5> widths{};
    std::array<int, 6> positions{};
};
inline constexpr int kReportColumns = 6;

class ReportWindowModel {
public:
    /// Collects the rows of box by key as a screen report does, the bounded insert's
    /// message through port, and measures the columns with the screen's font.
    ReportWindowModel(const StorageBox& box, ReportSort key, const ScreenMetrics& screen,
                      DateOrder order, UserInterfacePort& port, RowMemoryProbe probe = {},
                      int defaultCodePage = 1252);

    /// The full path of the box file.
    const std::string& caption() const { return m_caption; }
    ReportSort key() const { return m_rows.key(); }
    /// At (0, 10) on the screen, as wide as the screen and three quarters of its height.
    static Rect place(const ScreenMetrics& screen);

    const ReportRowList& rows() const { return m_rows; }
    const ReportLayout& layout() const { return m_layout; }
    /// Column 0 to 5 of a row in UTF-8, the disk's texts read in its code page: name, size,
    /// date, time, disk title, comment (empty for none).
    std::string cell(int row, int column, DateOrder order) const;
    /// Rows as the report file writes them, in UTF-8: CSV lines ending in CR LF.
    std::string csvLines(std::span<const int> rows, DateOrder order) const;

private:
    std::string m_caption;
    ReportRowList m_rows;
    ReportLayout m_layout;
};

} // namespace floppex
