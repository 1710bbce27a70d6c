// The print device over a QPrinter that the printer dialog set up: real printers and
// the printer's own PDF output.
#pragma once

#include "render/qtprintdevices.h"

#include <memory>

class QPrinter;

namespace floppex {

class PrinterPrintDevice : public PagedPrintDevice {
public:
    /// The printer must outlive the device.
    explicit PrinterPrintDevice(QPrinter& printer);
    /// Owns the printer the printer dialog set up.
    explicit PrinterPrintDevice(std::unique_ptr<QPrinter> printer);
    ~PrinterPrintDevice() override;

protected:
    void setTitle(const std::string& title) override;

private:
    QPrinter& m_printer;
    std::unique_ptr<QPrinter> m_owned;
};

} // namespace floppex
