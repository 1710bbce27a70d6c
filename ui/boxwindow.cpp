// The storage-box window's widget: title list, caption, closing and child windows.
#include "ui/boxwindow.h"

#include "render/qtcharset.h"
#include "shell/boxdrop.h"
#include "shell/diskcommands.h"
#include "ui/busycursor.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace floppex {

std::vector<std::string> droppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        paths.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
    return paths;
}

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
    // The window's caption names the box; a screen reader reads the list as what it holds.
    m_list->setAccessibleName("Disk titles");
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
    // A double-click and Enter activate a title; Space opens it too.
    connect(m_list, &QListWidget::itemActivated, this, [this] { titleDoubleClicked(); });
    m_list->installEventFilter(this);
    // Folders and disk images from a file manager are added as disks; the list passes its
    // drops on to the window.
    setAcceptDrops(true);
    m_doc->setView(this);
    captionChanged();
}

BoxWindow::~BoxWindow() {
    closeChildren(std::nullopt);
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

void BoxWindow::addChildWindow(QWidget* window, ChildKind kind, const DiskRecord* disk) {
    m_children.append({window, kind, disk});
}

void BoxWindow::closeChildren(std::optional<ChildKind> kind, const DiskRecord* disk) {
    // Closing may delete a window and so change the list: walk a copy.
    for (const Child& c : QList<Child>(m_children)) {
        if (!c.window) continue;
        if (kind && c.kind != *kind) continue;
        if (disk && c.disk != disk) continue;
        c.window->close();
    }
    m_children.removeIf([](const Child& c) { return c.window.isNull(); });
}

void BoxWindow::closeReportWindows() {
    closeChildren(ChildKind::Report);
}

void BoxWindow::closeDiskWindow(const DiskRecord& disk) {
    closeChildren(ChildKind::Disk, &disk);
    closeChildren(ChildKind::LabelPreview, &disk);
}

void BoxWindow::bringToFront() {
    showNormal();
    if (mdiArea()) mdiArea()->setActiveSubWindow(this);
    setFocus();
}

void BoxWindow::titleDoubleClicked() {
    std::string title = m_doc->titles().selectedTitle();
    if (!title.empty()) openDiskWindow(title);
}

void BoxWindow::openSelectedDisk() {
    if (auto title = diskToOpen(*m_doc, m_port)) openDiskWindow(*title);
}

bool BoxWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        titleDoubleClicked();
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

QWidget* BoxWindow::openDiskWindow(const std::string& title) {
    const DiskRecord* disk = m_doc->box().findDiskExact(title);
    if (!disk) return nullptr;
    // The window of a disk that is already open comes forward instead of a second one; a
    // window belongs to its record, so a retitled disk still finds its window.
    QWidget* w = nullptr;
    for (const Child& c : m_children)
        if (c.window && c.kind == ChildKind::Disk && c.disk == disk) w = c.window;
    if (!w && m_diskWindow) {
        BusyCursor busy;
        if ((w = m_diskWindow(*this, title))) addChildWindow(w, ChildKind::Disk, disk);
    }
    if (!w) return nullptr;
    w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}

void BoxWindow::dragEnterEvent(QDragEnterEvent* event) {
    const std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (dropTaken(sortDrop(paths))) event->acceptProposedAction();
}

void BoxWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (!dropTaken(sortDrop(paths))) return;
    event->acceptProposedAction();
    QStringList list;
    for (const std::string& p : paths)
        list << QString::fromStdString(p);
    QTimer::singleShot(0, this, [this, list] { emit pathsDropped(list); });
}

void BoxWindow::closeEvent(QCloseEvent* event) {
    if (!m_doc->canClose(m_port)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        closeChildren(std::nullopt);
        m_doc->deactivate();
        emit closed();
    }
}

} // namespace floppex
