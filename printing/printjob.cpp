// The shared print job.
#include "printing/printjob.h"

#include <cmath>

namespace floppex {

// Runs one document at a time on the device the chooser returns: start() measures the page, opens
// the document and fits the fonts, the text calls draw at a shared pixel position, and end()
// closes and releases everything. Once a device step fails, m_lastStepOk stays false until the
// next start, so later ejects and the document end are skipped. Scales and line heights are set by
// start(), so drawing belongs between start() and end().
PrintJob::PrintJob(const PrintSettings& settings, UserInterfacePort& port, PrinterChooser chooser,
                   CursorSetter cursor)
    : m_settings(settings), m_port(port), m_chooser(std::move(chooser)),
      m_cursor(std::move(cursor)) {}

// A job still running is ended here so that the font, cursor and device are released; its result
// is lost.
PrintJob::~PrintJob() {
    if (m_running) end();
}

bool PrintJob::start(std::string_view jobName) {
    if (m_running) return false;
    std::shared_ptr<PrintDevice> device = m_chooser ? m_chooser() : nullptr;
    if (!device) return false; // the printer dialog was cancelled
    m_caps = device->caps();
    // The sizes divide the resolutions to give the scales, and currentLine() divides by the
    // vertical scale, so a zero in these values must stop the job here.
    const bool measured =
        m_caps.horzSize > 0 && m_caps.vertSize > 0 && m_caps.horzRes > 0 && m_caps.vertRes > 0;
    if (!measured || !device->startDocument(jobName)) {
        MessageRequest m{kPrinterInitFailedText, "Error", Buttons::Ok, Icon::Exclamation,
                         Owner::Frame};
        m.details = measured
                        ? "the printer did not start the document \"" + std::string(jobName) + "\""
                        : "the printer reports a page of " + std::to_string(m_caps.horzSize) +
                              " x " + std::to_string(m_caps.vertSize) + " mm";
        m_port.messageBox(m);
        return false;
    }
    m_device = std::move(device);
    m_running = true;
    m_lastStepOk = true;
    // The cast avoids integer division: 1500 pixels over 200 mm must give 7.5, not 7.
    m_scaleX = static_cast<double>(m_caps.horzRes) / m_caps.horzSize;
    m_scaleY = static_cast<double>(m_caps.vertRes) / m_caps.vertSize;
    m_pos = {0, 0};
    if (m_cursor) m_cursor(CursorShape::Hourglass);
    // The records count pixels of the printer they were chosen for; the page counts its own.
    m_titleFont = scaledFont(m_settings.titleFont(), m_settings.fontPixelsPerMm, m_scaleY);
    m_bodyFont = scaledFont(m_settings.bodyFont(), m_settings.fontPixelsPerMm, m_scaleY);
    Surface& s = m_device->surface();
    // Metrics describe the selected font, so each font is selected before it is measured. The
    // title comes last and stays selected, in step with m_lineHeight.
    m_fontBefore = s.setFont(m_bodyFont);
    TextMetrics body = s.textMetrics();
    m_bodyLineHeight = body.height;
    m_aveCharWidth = body.aveCharWidth;
    s.setFont(m_titleFont);
    m_titleLineHeight = s.textMetrics().height;
    m_lineHeight = m_titleLineHeight;
    return true;
}

void PrintJob::newPage() {
    if (!m_running) return;
    if (m_lastStepOk) m_lastStepOk = m_device->newPage();
    m_pos = {0, 0};
}

bool PrintJob::end() {
    if (!m_running) return false;
    newPage();
    if (m_lastStepOk) m_lastStepOk = m_device->endDocument();
    release();
    return m_lastStepOk;
}

// The old font goes back before the device is dropped, because the surface is reached through it.
// m_lastStepOk is left alone so that end() can still return it.
void PrintJob::release() {
    m_device->surface().setFont(m_fontBefore);
    if (m_cursor) m_cursor(CursorShape::Arrow);
    m_device.reset();
    m_running = false;
}

Surface& PrintJob::surface() {
    return m_device->surface();
}

std::optional<Point> PrintJob::printingOffset() const {
    if (!m_device) return std::nullopt;
    return m_device->printingOffset();
}

void PrintJob::selectTitleFont() {
    if (!m_running) return;
    m_device->surface().setFont(m_titleFont);
    m_device->surface().setTextColour(m_settings.titleColour());
    m_lineHeight = m_titleLineHeight;
}

void PrintJob::selectBodyFont() {
    if (!m_running) return;
    m_device->surface().setFont(m_bodyFont);
    m_device->surface().setTextColour(m_settings.bodyColour());
    m_lineHeight = m_bodyLineHeight;
}

// At 8 pixels per mm and a line height of 40, y = 10 mm draws at pixel 81 and leaves the position
// at 121. The position moves even when no job runs.
void PrintJob::placeAndDraw(double xMm, double yMm, std::string_view text) {
    m_pos.x = static_cast<int>(std::lround(xMm * m_scaleX));
    m_pos.y = static_cast<int>(std::lround(yMm * m_scaleY + 1));
    if (m_running) m_device->surface().textOut(m_pos, text);
    m_pos.y += m_lineHeight;
}

void PrintJob::drawAtColumn(double xMm, std::string_view text) {
    m_pos.x = static_cast<int>(std::lround(xMm * m_scaleX));
    if (m_running) m_device->surface().textOut(m_pos, text);
}

void PrintJob::drawAtColumnAndAdvance(double xMm, std::string_view text) {
    drawAtColumn(xMm, text);
    m_pos.y += m_lineHeight;
}

int PrintJob::currentLine() const {
    return static_cast<int>(std::lround(m_pos.y / m_scaleY));
}

} // namespace floppex
