// The print device over a QPrinter.
#include "platform/qtprinterdevice.h"

#include <QPrinter>

namespace floppex {

PrinterPrintDevice::PrinterPrintDevice(QPrinter& printer)
    : PagedPrintDevice(printer, printer.resolution()), m_printer(printer) {}

void PrinterPrintDevice::setTitle(const std::string& title) {
    m_printer.setDocName(QString::fromStdString(title));
}

} // namespace floppex
