// The recording print device of the tests.
#include "support/recordingprintdevice.h"

namespace floppex {

RecordingPrintDevice::RecordingPrintDevice()
    : RecordingPrintDevice(DeviceCaps{2480, 3508, 210, 297}, Point{0, 0}) {}

RecordingPrintDevice::RecordingPrintDevice(DeviceCaps caps, std::optional<Point> offset)
    : m_caps(caps), m_offset(offset) {
    // A surface exists before the document starts, as a device context does.
    m_pages.push_back(std::make_unique<RecordingSurface>(Size{caps.horzRes, caps.vertRes}));
}

bool RecordingPrintDevice::startDocument(std::string_view jobName) {
    m_steps.push_back("start:" + std::string(jobName));
    return !failStart;
}

bool RecordingPrintDevice::newPage() {
    m_steps.push_back("page");
    if (failNewPage) return false;
    ++m_ejected;
    m_pages.push_back(std::make_unique<RecordingSurface>(Size{m_caps.horzRes, m_caps.vertRes}));
    return true;
}

bool RecordingPrintDevice::endDocument() {
    m_steps.push_back("end");
    return !failEnd;
}

} // namespace floppex
