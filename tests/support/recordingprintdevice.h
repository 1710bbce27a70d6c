// A print device for the tests: a fixed page, a recording surface per page, and a log of
// the document steps, with switches to make each step fail.
#pragma once

#include "platform/printdevice.h"
#include "support/recordingsurface.h"

#include <memory>
#include <string>
#include <vector>

namespace floppex {

class RecordingPrintDevice : public PrintDevice {
public:
    /// A4 at 300 dots per inch: 2480 x 3508 pixels, 210 x 297 mm, offset (0, 0).
    RecordingPrintDevice();
    RecordingPrintDevice(DeviceCaps caps, std::optional<Point> offset);

    DeviceCaps caps() const override { return m_caps; }
    std::optional<Point> printingOffset() const override { return m_offset; }
    bool startDocument(std::string_view jobName) override;
    bool newPage() override;
    bool endDocument() override;
    /// The surface of the page being drawn.
    Surface& surface() override { return *m_pages.back(); }

    /// Every page begun, the last one still open until the document ends.
    const std::vector<std::unique_ptr<RecordingSurface>>& pages() const { return m_pages; }
    /// "start:NAME", "page", "end" in the order they came.
    const std::vector<std::string>& steps() const { return m_steps; }
    /// Pages ejected by new page (the count a printer would have printed before the end).
    int ejected() const { return m_ejected; }

    bool failStart = false;
    bool failNewPage = false;
    bool failEnd = false;

private:
    DeviceCaps m_caps;
    std::optional<Point> m_offset;
    std::vector<std::unique_ptr<RecordingSurface>> m_pages;
    std::vector<std::string> m_steps;
    int m_ejected = 0;
};

} // namespace floppex
