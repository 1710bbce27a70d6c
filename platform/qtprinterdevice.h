// The print device over a QPrinter that the printer dialog set up: real printers and
// the printer's own PDF output.
#pragma once

#include "platform/qtprintdevices.h"

class QPrinter;

namespace floppex {

/// Does not own the printer, which must outlive the device.
class PrinterPrintDevice : public PagedPrintDevice {
public:
    explicit PrinterPrintDevice(QPrinter& printer);

protected:
    void setTitle(const std::string& title) override;

private:
    QPrinter& m_printer;
};

} // namespace floppex
