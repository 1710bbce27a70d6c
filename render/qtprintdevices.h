// Print devices over Qt's paged paint devices: the PDF writer of floppex-cli, and the
// shared base that the printer device of the GUI builds on.
#pragma once

#include "platform/nullsurface.h"
#include "platform/printdevice.h"
#include "render/qtsurface.h"

#include <QPainter>
#include <memory>
#include <string>

class QPagedPaintDevice;
class QPdfWriter;
class QIODevice;

namespace floppex {

enum class PaperSize { A4, Letter };

/// The paper of the user's locale (LC_PAPER): Letter when it names US Letter, else A4.
PaperSize localePaperSize();
/// "a4" or "letter" (any case); std::nullopt for anything else.
std::optional<PaperSize> paperSizeFromName(std::string_view name);

/// Makes the QGuiApplication that fonts and painting need, once, for programs that do not
/// have one (floppex-cli). Without a display it runs on the offscreen platform. The C
/// library's locale is left as it was.
void ensureGuiApplication();

/// A print device over a paged paint device: caps and offset from its page layout (the
/// paint rectangle against the full page), drawing from the corner of the printable area.
/// A new page only marks the page as done; the device's next page begins with the next
/// drawing, so ending the document after a new page leaves no blank page behind.
class PagedPrintDevice : public PrintDevice {
public:
    /// dpi is the device resolution in pixels per inch.
    PagedPrintDevice(QPagedPaintDevice& device, int dpi);
    ~PagedPrintDevice() override;

    DeviceCaps caps() const override;
    std::optional<Point> printingOffset() const override;
    bool startDocument(std::string_view jobName) override;
    bool newPage() override;
    bool endDocument() override;
    Surface& surface() override;

    /// Pages begun so far.
    int pagesBegun() const { return m_pages; }

protected:
    /// Gives the document its title before painting begins.
    virtual void setTitle(const std::string& title) = 0;
    /// Ends painting if it still runs; for derived classes that own the paint device.
    void endPainting();

private:
    void beginPendingPage();

    QPagedPaintDevice& m_device;
    int m_dpi;
    QPainter m_painter;
    std::unique_ptr<QtSurface> m_surface;
    NullSurface m_idle; // answers before the document starts
    bool m_pagePending = false;
    bool m_failed = false;
    int m_pages = 0;
};

/// A PDF file whose printable area is the whole page (no margins), at dpi pixels per
/// inch. Its printing offset is (0, 0), which it gives successfully.
namespace detail {
struct PdfWriterHolder {
    std::unique_ptr<QPdfWriter> writer;
};
} // namespace detail

class PdfPrintDevice : private detail::PdfWriterHolder, public PagedPrintDevice {
public:
    PdfPrintDevice(const std::string& path, PaperSize paper, int dpi = 300);
    /// Writes the PDF into out (which must stay open while the device lives), for a caller
    /// that puts the finished bytes in place itself.
    PdfPrintDevice(QIODevice& out, PaperSize paper, int dpi = 300);
    ~PdfPrintDevice() override;
    /// The document's title: the name of the job that printed it.
    const std::string& title() const { return m_title; }

protected:
    void setTitle(const std::string& title) override;

private:
    std::string m_title;
};

} // namespace floppex
