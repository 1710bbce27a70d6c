// The storage-box window's widget: title list, caption, closing and child windows.
#include "ui/boxwindow.h"

#include "render/qtcharset.h"

#include <QCloseEvent>
#include <QIcon>
#include <QListWidget>
#include <QMdiArea>

namespace floppex {

BoxWindow::BoxWindow(FrameModel& frame, const BoxCreation& creation, UserInterfacePort& port,
                     DiskWindowFactory diskWindow, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::make_unique<BoxDocument>(frame, creation)), m_port(port),
      m_diskWindow(std::move(diskWindow)) {
    setObjectName("TMyMDIChild");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/pictures/File"));
    m_list = new QListWidget(this);
    m_list->setObjectName("titleList");
    m_list->setProperty("controlId", 101);
    // Several columns of 180 pixels, filled top to bottom.
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setGridSize(QSize(180, m_list->fontMetrics().height() + 4));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    setWidget(m_list);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_doc->titles().select(row); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { titleDoubleClicked(); });
    m_doc->setView(this);
    captionChanged();
}

BoxWindow::~BoxWindow() {
    closeChildren(nullptr);
    m_doc->setView(nullptr);
    m_doc->deactivate();
}

void BoxWindow::titlesChanged() {
    QSignalBlocker block(m_list);
    m_list->clear();
    QStringList lines;
    lines.reserve(m_doc->titles().size());
    for (const std::string& t : m_doc->titles().lines())
        lines << toQt(t);
    m_list->addItems(lines);
    m_list->setCurrentRow(m_doc->titles().selected());
}

void BoxWindow::captionChanged() {
    setWindowTitle(toQt(m_doc->caption()));
}

void BoxWindow::addChildWindow(QWidget* window, const char* kind) {
    window->setProperty("windowKind", kind);
    m_children.append(window);
}

void BoxWindow::closeChildren(const char* kind, const QString& caption) {
    for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(m_children)) {
        if (!w) continue;
        if (kind && w->property("windowKind").toString() != kind) continue;
        if (!caption.isNull() && w->windowTitle() != caption) continue;
        w->close();
    }
    m_children.removeAll(QPointer<QWidget>());
}

void BoxWindow::closeReportWindows() {
    closeChildren("TReportWindow");
}

void BoxWindow::closeDiskWindow(std::string_view title) {
    closeChildren("TPopWindow", toQt(title));
}

void BoxWindow::bringToFront() {
    showNormal();
    if (mdiArea()) mdiArea()->setActiveSubWindow(this);
    setFocus();
}

void BoxWindow::titleDoubleClicked() {
    std::string title = m_doc->titles().selectedTitle();
    if (title.empty()) return;
    // A disk window that is already open comes forward instead of a second one.
    for (const QPointer<QWidget>& w : m_children)
        if (w && w->property("windowKind").toString() == "TPopWindow" &&
            w->windowTitle() == toQt(title)) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    if (m_diskWindow)
        if (QWidget* w = m_diskWindow(*this, title)) {
            addChildWindow(w, "TPopWindow");
            w->showNormal();
            w->raise();
        }
}

void BoxWindow::closeEvent(QCloseEvent* event) {
    if (!m_doc->canClose(m_port)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        closeChildren(nullptr);
        m_doc->deactivate();
        emit closed();
    }
}

} // namespace floppex
