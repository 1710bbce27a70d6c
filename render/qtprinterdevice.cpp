// The print device over a QPrinter.
#include "render/qtprinterdevice.h"

#include <QPrinter>

namespace floppex {

PrinterPrintDevice::PrinterPrintDevice(QPrinter& printer)
    : PagedPrintDevice(printer, printer.resolution()), m_printer(printer) {}

PrinterPrintDevice::PrinterPrintDevice(std::unique_ptr<QPrinter> printer)
    : PagedPrintDevice(*printer, printer->resolution()), m_printer(*printer),
      m_owned(std::move(printer)) {}

// The painter must end before an owned printer goes.
PrinterPrintDevice::~PrinterPrintDevice() {
    endPainting();
}

void PrinterPrintDevice::setTitle(const std::string& title) {
    m_printer.setDocName(QString::fromStdString(title));
}

} // namespace floppex
