// A printer as the print job sees it: the page measured in pixels and millimetres, the
// printing offset, and the document steps. Implemented over QPrinter and QPdfWriter, and
// by a recording device in the tests.
#pragma once

#include "platform/surface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace floppex {

/// What GetDeviceCaps answers for a printer: the printable area in pixels (HORZRES,
/// VERTRES) and in whole millimetres (HORZSIZE, VERTSIZE).
struct DeviceCaps {
    int horzRes = 0;
    int vertRes = 0;
    int horzSize = 0;
    int vertSize = 0;
    friend bool operator==(const DeviceCaps&, const DeviceCaps&) = default;
};

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual DeviceCaps caps() const = 0;
    /// Offset of the printable area from the corner of the paper, in device pixels;
    /// std::nullopt when the device cannot tell. A device whose printable area is the
    /// whole paper (a PDF) answers (0, 0).
    virtual std::optional<Point> printingOffset() const = 0;

    /// Starts the document under the job name (a PDF's title). False: nothing started.
    virtual bool startDocument(std::string_view jobName) = 0;
    /// Ejects the page and starts the next; false when the device failed.
    virtual bool newPage() = 0;
    /// Ejects nothing more; finishes the document. False when the device failed.
    virtual bool endDocument() = 0;
    /// The page being drawn, in device pixels from the corner of the printable area;
    /// valid between startDocument and endDocument.
    virtual Surface& surface() = 0;
};

/// The printer dialog: a device for the chosen printer, or nullptr when cancelled. The
/// print job holds the device until it ends; the caller may keep it for longer.
using PrinterChooser = std::function<std::shared_ptr<PrintDevice>()>;

/// The pointer shapes a long operation shows.
enum class CursorShape { Arrow, Hourglass };
using CursorSetter = std::function<void(CursorShape)>;

} // namespace floppex
