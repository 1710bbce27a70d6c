// The print job that reports, label sheets and the alignment sheet share: the printer
// chosen, the page measured, the document steps, the two report fonts and the text
// primitives that place text in millimetres.
#pragma once

#include "platform/printdevice.h"
#include "platform/uiport.h"
#include "printing/printsettings.h"

#include <memory>
#include <optional>
#include <string_view>

namespace floppex {

inline constexpr const char* kPrinterInitFailedText = "Printer initialization failed";

/// The printer dialog of the port as a job's printer chooser.
inline PrinterChooser printerFrom(UserInterfacePort& port) {
    return [&port] { return port.choosePrinter({}); };
}

class PrintJob {
public:
    /// settings must outlive the job (fonts are taken at each start).
    PrintJob(const PrintSettings& settings, UserInterfacePort& port, PrinterChooser chooser,
             CursorSetter cursor = {});
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    /// Shows the printer dialog (cancel: no job, no message), measures the page and starts
    /// the document. When the device does not start, "Printer initialization failed".
    /// Leaves the title font selected. False when no job runs.
    bool start(std::string_view jobName);
    /// Ejects the page while the document steps still succeed; text position to 0, 0.
    void newPage();
    /// Ejects the last page, ends the document and releases the fonts and the device.
    /// False when a step of the device failed (the end of the document included).
    bool end();
    bool running() const { return m_running; }

    /// The page being drawn; only while running.
    Surface& surface();
    PrintDevice* device() const { return m_device.get(); }

    /// Printer pixels per millimetre: HORZRES / HORZSIZE and VERTRES / VERTSIZE.
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    /// HORZSIZE and VERTSIZE in millimetres.
    int pageWidth() const { return m_caps.horzSize; }
    int pageHeight() const { return m_caps.vertSize; }
    int titleLineHeight() const { return m_titleLineHeight; }
    int bodyLineHeight() const { return m_bodyLineHeight; }
    /// tmAveCharWidth of the body font, in device pixels.
    int averageCharWidth() const { return m_aveCharWidth; }
    int currentLineHeight() const { return m_lineHeight; }
    /// Offset of the printable area from the paper's corner, or std::nullopt when the
    /// device cannot give it.
    std::optional<Point> printingOffset() const;

    void selectTitleFont();
    void selectBodyFont();

    /// Text position in device pixels.
    Point textPosition() const { return m_pos; }
    void setTextPosition(Point p) { m_pos = p; }
    /// Moves to (round(x * scaleX), round(y * scaleY + 1)), draws, moves down a line.
    void placeAndDraw(double xMm, double yMm, std::string_view text);
    /// Draws at x = round(x * scaleX) on the current line.
    void drawAtColumn(double xMm, std::string_view text);
    /// As drawAtColumn, then moves down a line.
    void drawAtColumnAndAdvance(double xMm, std::string_view text);
    /// The text position's y in whole millimetres: round(y / scaleY).
    int currentLine() const;

private:
    void release();

    const PrintSettings& m_settings;
    UserInterfacePort& m_port;
    PrinterChooser m_chooser;
    CursorSetter m_cursor;

    std::shared_ptr<PrintDevice> m_device;
    bool m_running = false;
    bool m_lastStepOk = false;
    DeviceCaps m_caps;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    LogFont m_fontBefore;
    // The settings' fonts at this printer's resolution.
    LogFont m_titleFont;
    LogFont m_bodyFont;
    int m_titleLineHeight = 0;
    int m_bodyLineHeight = 0;
    int m_aveCharWidth = 0;
    int m_lineHeight = 0;
    Point m_pos;
};

} // namespace floppex
