// Print devices over QPdfWriter and Qt's paged paint devices.
#include "render/qtprintdevices.h"

#include "platform/charset.h"
#include "platform/units.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace floppex {

PaperSize localePaperSize() {
    // Reads just the paper category from the environment into a separate locale object, so the
    // process's own locale stays untouched.
    locale_t loc = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return PaperSize::A4;
    // glibc keeps the paper dimensions (mm) as numbers behind the string pointer.
    auto w =
        static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    auto h =
        static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
    ::freelocale(loc);
    // US Letter is 215.9 x 279.4 mm, which the locale gives as 216 x 279; other sizes count as A4.
    return (w == 216 && h == 279) ? PaperSize::Letter : PaperSize::A4;
}

// Takes the bare words only, unlike paperSizeFromSystemName: "A4" matches, "iso_a4_210x297mm" does
// not.
std::optional<PaperSize> paperSizeFromName(std::string_view name) {
    std::string n(name);
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (n == "a4") return PaperSize::A4;
    if (n == "letter") return PaperSize::Letter;
    return std::nullopt;
}

namespace {

// The handler that was in place before quietHandler, which passes on to it whatever it does not
// drop.
QtMessageHandler g_defaultHandler = nullptr;

// A command-line program has no session: the runtime-directory notice is noise there.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (type == QtWarningMsg && msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_defaultHandler) g_defaultHandler(type, context, msg);
}

} // namespace

void ensureGuiApplication() {
    // An application that already exists is used as it is, with its own message handler and
    // platform.
    if (QCoreApplication::instance()) return;
    // The handler and the platform variable must both be in place before the application is
    // constructed, since Qt reads the platform and may give the notice while it starts.
    g_defaultHandler = qInstallMessageHandler(quietHandler);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Constructing the application sets the C locale from the environment. The old name is copied
    // because a later setlocale call may overwrite the returned string.
    std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static; the application itself is never deleted.
    static int argc = 1;
    static char arg0[] = "floppex-cli";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    std::setlocale(LC_ALL, oldLocale.c_str());
}

// Only stores the reference: painting starts in startDocument, so a derived constructor can still
// set the page layout. A dpi of zero or less becomes 300.
PagedPrintDevice::PagedPrintDevice(QPagedPaintDevice& device, int dpi)
    : m_device(device), m_dpi(dpi > 0 ? dpi : 300) {}

PagedPrintDevice::~PagedPrintDevice() {
    endPainting();
}

// The surface draws through the painter, so it goes first. Calling this again is harmless, which
// lets a derived destructor and the base destructor both do so.
void PagedPrintDevice::endPainting() {
    m_surface.reset();
    if (m_painter.isActive()) m_painter.end();
}

DeviceCaps PagedPrintDevice::caps() const {
    // Pixels from the millimetres, rounded once: A4 at 300 dpi is 2480 x 3508.
    QRectF mm = m_device.pageLayout().paintRect(QPageLayout::Millimeter);
    auto px = [this](double v) {
        return static_cast<int>(std::lround(v * pixelsPerMillimetre(m_dpi)));
    };
    return {px(mm.width()), px(mm.height()), static_cast<int>(std::lround(mm.width())),
            static_cast<int>(std::lround(mm.height()))};
}

// With a printable area that begins 50 pixels in from the left and top of the sheet this gives
// (50, 50).
std::optional<Point> PagedPrintDevice::printingOffset() const {
    QPageLayout layout = m_device.pageLayout();
    QRect paint = layout.paintRectPixels(m_dpi);
    QRect full = layout.fullRectPixels(m_dpi);
    return Point{paint.left() - full.left(), paint.top() - full.top()};
}

bool PagedPrintDevice::startDocument(std::string_view jobName) {
    if (m_painter.isActive()) return false;
    setTitle(cp1252ToUtf8(jobName));
    if (!m_painter.begin(&m_device)) return false;
    // Beginning the painter already opens the first page, so the count starts at one and no page
    // is pending.
    m_pages = 1;
    m_pagePending = false;
    m_failed = false;
    QRect paint = m_device.pageLayout().paintRectPixels(m_dpi);
    m_surface = std::make_unique<QtSurface>(m_painter, paint.size());
    // The surface calls this before it draws, which is how a page marked by newPage gets opened by
    // the first drawing on it.
    m_surface->setBeforeDraw([this] { beginPendingPage(); });
    return true;
}

// A drawing call has no result to report a failed page with, so the failure is kept in m_failed
// for newPage and endDocument to return.
void PagedPrintDevice::beginPendingPage() {
    if (!m_pagePending) return;
    m_pagePending = false;
    if (!m_device.newPage()) m_failed = true;
    ++m_pages;
}

// Draw, newPage, newPage, draw gives three pages: the second call opens the blank page that the
// first one left pending, then marks the next.
bool PagedPrintDevice::newPage() {
    if (!m_painter.isActive() || m_failed) return false;
    // A page ejected with nothing drawn on it since the last one is still a page.
    beginPendingPage();
    m_pagePending = true;
    return !m_failed;
}

// The pending page is dropped, not opened. The surface is kept, so a caller can still put back its
// font or pen after the document has ended.
bool PagedPrintDevice::endDocument() {
    if (!m_painter.isActive()) return false;
    m_pagePending = false;
    bool ok = m_painter.end();
    return ok && !m_failed;
}

Surface& PagedPrintDevice::surface() {
    if (!m_surface) return m_idle;
    return *m_surface;
}

namespace {

void setUpPdfWriter(QPdfWriter& writer, PaperSize paper, int dpi) {
    writer.setResolution(dpi > 0 ? dpi : 300);
    writer.setCreator(QStringLiteral("Floppex"));
    QPageLayout layout(QPageSize(paper == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // In this mode the paint rectangle is the full page, so caps() covers the whole sheet and the
    // printing offset is (0, 0).
    layout.setMode(QPageLayout::FullPageMode);
    writer.setPageLayout(layout);
}

} // namespace

// The holder is the first base so that the writer exists before PagedPrintDevice takes a reference
// to it, and is destroyed after that base.
PdfPrintDevice::PdfPrintDevice(const std::string& path, PaperSize paper, int dpi)
    : detail::PdfWriterHolder{std::make_unique<QPdfWriter>(QString::fromStdString(path))},
      PagedPrintDevice(*writer, dpi) {
    setUpPdfWriter(*writer, paper, dpi);
}

PdfPrintDevice::PdfPrintDevice(QIODevice& out, PaperSize paper, int dpi)
    : detail::PdfWriterHolder{std::make_unique<QPdfWriter>(&out)}, PagedPrintDevice(*writer, dpi) {
    setUpPdfWriter(*writer, paper, dpi);
}

PdfPrintDevice::~PdfPrintDevice() {
    endPainting();
}

void PdfPrintDevice::setTitle(const std::string& title) {
    m_title = title;
    writer->setTitle(QString::fromStdString(title));
}

} // namespace floppex
