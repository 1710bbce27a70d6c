// The frame window's widgets: menus and accelerators from menu resource 100, the document
// area, the drive buttons, and the frame commands.
#include "ui/framewindow.h"

#include "printing/reports.h"
#include "render/qtcharset.h"
#include "render/qtsurface.h"
#include "shell/boxdrop.h"
#include "shell/diskwindow.h"
#include "shell/drivebuttondraw.h"
#include "shell/drivechanges.h"
#include "shell/reportwindow.h"
#include "shell/searchwindow.h"
#include "shell/statustexts.h"
#include "shell/verifydumps.h"
#include "shell/windowplace.h"
#include "ui/aboutbox.h"
#include "ui/boxwindow.h"
#include "ui/busycursor.h"
#include "ui/defdrivedialog.h"
#include "ui/framestatusbar.h"
#include "ui/helpwindow.h"
#include "ui/picturebuttons.h"
#include "ui/reportconfigdialog.h"
#include "ui/reportwindow.h"
#include "ui/screenmetrics.h"
#include "ui/windowaccess.h"
#include "ui/windowkeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <filesystem>

namespace floppex {

namespace {

ScreenRect screenRect(const QRect& r) {
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

constexpr int kBarHeight = 30;

} // namespace

DriveButton::DriveButton(int id, const QPixmap& bitmap, QWidget* parent)
    : QAbstractButton(parent), m_id(id), m_bitmap(bitmapFromImage(bitmap.toImage())) {
    setText("Dummy");
    // The caption is never shown; a screen reader reads the drive.
    setAccessibleName(QString("Drive %1:").arg(QChar('A' + (id - cmd::DriveButtonA))));
    setProperty("controlId", id);
    setFixedSize(m_bitmap.width + 2, m_bitmap.height + 2);
    setFocusPolicy(Qt::NoFocus);
}

void DriveButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtSurface surface(painter, size());
    ButtonDrawRequest request;
    request.selectionChange = isDown();
    request.selected = isDown();
    request.disabled = !isEnabled();
    drawDriveButton(surface, m_bitmap, {0, 0, width(), height()}, request);
}

DriveButtonBar::DriveButtonBar(const std::vector<char>& letters, QWidget* parent)
    : QWidget(parent) {
    setObjectName("DriveButtonBar");
    setLetters(letters);
}

void DriveButtonBar::setLetters(const std::vector<char>& letters) {
    // A button may be the one whose click runs the Add that is waiting for its dialog.
    for (DriveButton* b : m_buttons) {
        b->hide();
        b->deleteLater();
    }
    m_buttons.clear();
    // The drive table gives the removable drives among A: to D:, in order.
    int x = 20;
    for (char drive : letters) {
        int id = cmd::DriveButtonA + (drive - 'A');
        auto* button =
            new DriveButton(id, QPixmap(QString(":/pictures/%1_Button").arg(drive)), this);
        button->move(x, 5);
        // The caption "Dummy" is never shown; a screen reader says the drive instead.
        button->setAccessibleName(QString("Drive %1:").arg(drive));
        button->setToolTip(
            QString("Add the disk in drive %1: to the active storage box").arg(drive));
        connect(button, &QAbstractButton::clicked, this, [this, id] { emit drivePressed(id); });
        button->show();
        m_buttons.append(button);
        x += 64;
    }
}

void DriveButtonBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

FrameWindow::FrameWindow(FrameModel& model, UserInterfacePort& port, DiskServices& services,
                         const std::vector<char>& removableDrives, WindowFactories windows,
                         QWidget* parent)
    : QMainWindow(parent), m_model(model), m_port(port), m_services(services),
      m_windows(std::move(windows)), m_systemDrives(removableDrives),
      m_buttonLetters(removableDrives) {
    // Every command has its window: the frame offers none that opens nothing.
    if (!m_windows.complete()) qFatal("FrameWindow made without all of its window factories");
    setObjectName("TMyMDIWindow");
    setWindowTitle("Floppex");
    setWindowIcon(QIcon(":/pictures/Floppex1"));
    // Measured and loaded once: the windows that size themselves by text lines, and the
    // disk windows' background picture.
    m_model.setScreen(measureScreen());
    m_model.setBackgroundPicture(pictureResource("FLOPPEXPIC"));
    installWindowAccessibility();
    m_client = new QWidget(this);
    setCentralWidget(m_client);
    m_area = new QMdiArea(m_client);
    m_area->setObjectName("documentArea");
    m_area->setBackground(QColor(0x80, 0x80, 0x80));
    m_bar = new DriveButtonBar(removableDrives, m_client);
    m_client->installEventFilter(this);
    connect(m_area, &QMdiArea::subWindowActivated, this, &FrameWindow::subWindowActivated);
    connect(m_bar, &DriveButtonBar::drivePressed, this, [this](int id) {
        driveButtonPressed(m_model, id, m_port, m_services);
        syncMenu();
    });
    m_status = new FrameStatusBar(this);
    setStatusBar(m_status);
    m_model.setStatusListener(
        [this](const std::string& text) { m_status->setMessage(toQt(text)); });
    // A scan runs in this thread: the wait cursor, and a busy bar with the entries so far in
    // the status bar, with only paint events let through while it runs.
    if (!m_services.busy)
        m_services.busy = [this](bool busy) {
            if (busy) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                m_status->startProgress("Reading the disk...");
            } else {
                QApplication::restoreOverrideCursor();
                m_status->stopProgress();
                m_status->setMessage(toQt(m_model.status()));
            }
        };
    if (!m_services.progress)
        m_services.progress = [this](int entries) {
            m_status->stepProgress(QString("Reading the disk: %1 entries").arg(entries));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    setAcceptDrops(true);
    buildMenu();
    buildAccelerators();
    placeOnScreen({});
    syncMenu();
}

// What the profile says, kept there, but shown on the screen whatever it says; the window
// manager's frame is known once the window is shown, and taken into account then.
void FrameWindow::placeOnScreen(const FrameMargins& margins) {
    const FrameSettings& s = m_model.settings();
    QScreen* screen = QGuiApplication::screenAt(QPoint(s.x, s.y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, s.w, s.h);
    const FramePlacement p =
        frameOnScreen({s.x, s.y, s.w, s.h},
                      {area.left(), area.top(), area.right() + 1, area.bottom() + 1}, margins);
    move(p.x, p.y);
    resize(p.w, p.h);
}

void FrameWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placedWithFrame) return;
    // Once the window manager has put its frame around the window.
    QTimer::singleShot(200, this, [this] {
        if (m_placedWithFrame || !isVisible() || isMaximized() || isFullScreen()) return;
        m_placedWithFrame = true;
        const QRect outer = frameGeometry(), inner = geometry();
        const FrameMargins margins{inner.left() - outer.left(), inner.top() - outer.top(),
                                   outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        if (margins.left || margins.top || margins.right || margins.bottom) placeOnScreen(margins);
    });
}

FrameWindow::~FrameWindow() {
    m_model.setStatusListener({});
    // Box windows go first, while the model they refer to still stands.
    for (BoxWindow* w : boxWindows())
        delete w;
    delete m_help;
}

void FrameWindow::buildMenu() {
    for (const Menu& m : frameMenu()) {
        // The Help menu comes last; styles that place menus at the right end do so.
        if (m.rightAligned) menuBar()->addSeparator();
        QMenu* menu =
            menuBar()->addMenu(QString::fromUtf8(m.title.data(), static_cast<int>(m.title.size())));
        for (const MenuItem& item : m.items) {
            QAction* a = menu->addAction(toQt(menuLabel(item)));
            a->setProperty("commandId", item.id);
            a->setShortcutContext(Qt::WidgetShortcut);
            connect(a, &QAction::triggered, this, [this, id = item.id] { command(id); });
            m_actions.insert(item.id, a);
            if (item.id == cmd::Open) {
                // R is Report's key in this menu.
                m_recentMenu = menu->addMenu("Open Recen&t");
                m_recentMenu->menuAction()->setProperty("commandId", cmd::OpenRecent);
                connect(m_recentMenu, &QMenu::aboutToShow, this, &FrameWindow::rebuildRecentMenu);
                rebuildRecentMenu();
            }
            if (item.separatorAfter) menu->addSeparator();
        }
        if (m.title == "&Window") {
            m_windowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, &FrameWindow::rebuildWindowMenu);
        }
    }
}

void FrameWindow::buildAccelerators() {
    std::vector<Accelerator> keys = frameAccelerators();
    keys.insert(keys.end(), desktopAccelerators().begin(), desktopAccelerators().end());
    for (const Accelerator& a : keys) {
        auto* sc = new QShortcut(keySequenceOf(a), this);
        sc->setContext(Qt::WindowShortcut);
        sc->setProperty("commandId", a.command);
        connect(sc, &QShortcut::activated, this, [this, id = a.command] {
            // An accelerator of a grayed item does nothing, as with the menu.
            if (QAction* act = m_actions.value(id); act && !act->isEnabled()) return;
            command(id);
        });
    }
}

void FrameWindow::rebuildRecentMenu() {
    m_recentMenu->clear();
    const std::vector<std::string>& paths = m_model.recent().paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Paths are the file system's names, in UTF-8.
        QAction* a = m_recentMenu->addAction(QString::fromStdString(m_model.recent().menuText(i)));
        a->setStatusTip(QString::fromStdString(paths[i]));
        connect(a, &QAction::triggered, this, [this, path = paths[i]] { openRecent(path); });
    }
    if (!paths.empty()) m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction("&Clear List");
    clear->setEnabled(!paths.empty());
    connect(clear, &QAction::triggered, this, [this] { m_model.recent().clear(); });
}

void FrameWindow::openRecent(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        m_port.message("The storage box " + path + " is no longer there; it leaves the list.",
                       "Open Recent", Buttons::Ok, Icon::Information, Owner::Frame);
        m_model.recent().remove(path);
        return;
    }
    openBox(m_model.openedBox(path));
}

void FrameWindow::rebuildWindowMenu() {
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    QList<BoxWindow*> boxes = boxWindows();
    if (boxes.isEmpty()) return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int n = 1;
    for (BoxWindow* w : boxes) {
        QAction* a = m_windowMenu->addAction(QString("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_area->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, p = QPointer<BoxWindow>(w)] {
            if (p) p->bringToFront();
        });
        m_windowListActions.append(a);
    }
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) layoutChildren();
    return QMainWindow::eventFilter(watched, event);
}

void FrameWindow::layoutChildren() {
    const int w = m_client->width(), h = m_client->height();
    m_area->setGeometry(0, 0, w, h - kBarHeight);
    // Only the bar's top 30 pixels lie inside the client area.
    m_bar->setGeometry(-1, h - kBarHeight, w + 2, h);
}

QList<BoxWindow*> FrameWindow::boxWindows() const {
    QList<BoxWindow*> list;
    for (BoxDocument* doc : m_model.openBoxes())
        for (QMdiSubWindow* sub : m_area->subWindowList())
            if (auto* b = qobject_cast<BoxWindow*>(sub); b && &b->document() == doc) list.append(b);
    return list;
}

BoxWindow* FrameWindow::boxWindowOf(const BoxDocument* document) const {
    for (BoxWindow* b : boxWindows())
        if (&b->document() == document) return b;
    return nullptr;
}

BoxWindow* FrameWindow::activeBoxWindow() const {
    for (BoxWindow* b : boxWindows())
        if (&b->document() == m_model.activeBox()) return b;
    return nullptr;
}

void FrameWindow::subWindowActivated(QMdiSubWindow* window) {
    auto* box = qobject_cast<BoxWindow*>(window);
    // The document area reports no window while the frame itself is inactive (a dialog
    // is open); the box stays active then.
    if (!box || box == m_current) return;
    if (m_current) m_current->document().deactivate();
    m_current = box;
    box->document().menuUpdate();
    syncMenu();
}

void FrameWindow::syncMenu() {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
        it.value()->setEnabled(m_model.menu().enabled(it.key()));
}

BoxWindow* FrameWindow::openBox(const BoxCreation& c) {
    if (!c.isNew) {
        if (BoxDocument* open = m_model.alreadyOpen(c.path)) {
            for (BoxWindow* w : boxWindows()) {
                if (&w->document() != open) continue;
                if (w->isMinimized()) w->showNormal();
                m_area->setActiveSubWindow(w);
                if (m_current != w) {
                    if (m_current) m_current->document().deactivate();
                    m_current = w;
                }
                w->document().menuUpdate();
                syncMenu();
                return w;
            }
        }
    }
    // Reading the box and listing its titles.
    BusyCursor busy;
    const int open = static_cast<int>(boxWindows().size());
    auto* w = new BoxWindow(m_model, c, m_port, m_windows.diskWindow);
    m_area->addSubWindow(w);
    // Before the frame is laid out its document area has no size of its own to keep to.
    const QSize viewport = m_area->viewport()->size();
    const Size area =
        m_area->isVisible() ? Size{viewport.width(), viewport.height()} : Size{1 << 15, 1 << 15};
    const Rect place = boxWindowPlace(
        c, area, open, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w));
    w->setGeometry(place.left, place.top, place.width(), place.height());
    QPointer<BoxWindow> guard(w);
    if (!w->document().setUp(m_port)) {
        // A corrupted file: the window goes without a question.
        w->document().box().clean = true;
        w->close();
        syncMenu();
        return nullptr;
    }
    if (!c.isNew) m_model.recent().add(c.path);
    if (c.minimised)
        w->showMinimized();
    else
        w->show();
    m_area->setActiveSubWindow(w);
    if (m_current != w) {
        if (m_current) m_current->document().deactivate();
        m_current = w;
        w->document().menuUpdate();
    }
    connect(w, &BoxWindow::closed, this, [this] { syncMenu(); });
    connect(w, &BoxWindow::pathsDropped, this, [this, guard](const QStringList& paths) {
        if (guard) dropOnBox(*guard, paths);
    });
    connect(w, &QObject::destroyed, this, [this] { syncMenu(); });
    syncMenu();
    return w;
}

void FrameWindow::showDrives(DriveTable drives) {
    const DriveLetters letters = driveLetters(drives);
    if (letters.buttons != m_buttonLetters) {
        m_bar->setLetters(letters.buttons);
        m_buttonLetters = letters.buttons;
    }
    m_systemDrives = letters.all;
    if (m_drives) {
        const std::string status = driveChangeStatus(*m_drives, drives);
        if (!status.empty()) m_model.showStatus(status);
    }
    m_drives = std::move(drives);
}

void FrameWindow::watchMedia(SystemPaths paths) {
    m_mediaPaths = std::move(paths);
    showDrives(DriveTable::build(m_model.profile(), m_mediaPaths));
    m_mountWatch = std::make_unique<MountWatch>(m_mediaPaths.mountInfo);
    delete m_mountNotifier;
    m_mountNotifier = nullptr;
    if (!m_mountWatch->valid()) return;
    // The event loop waits on the table for its change mark: nothing is read until a file
    // system is mounted or unmounted.
    m_mountNotifier = new QSocketNotifier(m_mountWatch->fd(), QSocketNotifier::Exception, this);
    connect(m_mountNotifier, &QSocketNotifier::activated, this,
            [this] { showDrives(DriveTable::build(m_model.profile(), m_mediaPaths)); });
}

void FrameWindow::startUp() {
    // Minimised windows take their place among the icons of the document area.
    for (const BoxCreation& c : m_model.startupBoxes())
        openBox(c);
}

bool FrameWindow::closeAllBoxes() {
    if (!m_model.canCloseAll(m_port)) return false;
    for (BoxWindow* w : boxWindows()) {
        w->document().box().clean = true; // every box has agreed
        w->close();
    }
    return true;
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (!closeAllBoxes()) {
        event->ignore();
        return;
    }
    if (m_help) m_help->close();
    // The frame comes back where it was left, Save DeskTop or not.
    m_model.saveFramePlacement(frameRectForProfile());
    event->accept();
}

QStringList FrameWindow::droppedBoxes(const QMimeData* data) {
    QStringList boxes;
    for (const DroppedPath& d : sortDrop(droppedPaths(data)))
        if (d.kind == DropKind::Box) boxes << QString::fromStdString(d.path);
    return boxes;
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedBoxes(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void FrameWindow::dropEvent(QDropEvent* event) {
    const QStringList boxes = droppedBoxes(event->mimeData());
    if (boxes.isEmpty()) return;
    event->acceptProposedAction();
    // Paths are the file system's names, in UTF-8.
    for (const QString& path : boxes)
        openBox(m_model.openedBox(path.toStdString()));
}

void FrameWindow::dropOnBox(BoxWindow& box, const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    const std::vector<DroppedPath> dropped = sortDrop(list);
    // The disks go to the box they were dropped on, which becomes the active one; the boxes
    // of the drop open after them.
    makeActive(box);
    addDroppedDisks(box.document(), dropped, m_port, m_services);
    syncMenu();
    for (const DroppedPath& d : dropped)
        if (d.kind == DropKind::Box) openBox(m_model.openedBox(d.path));
}

ScreenRect FrameWindow::frameRectForProfile() const {
    // The profile keeps the frame's outer corner and its inner size, as the next start
    // places it; a maximised or minimised frame keeps the place it had before.
    const QRect inner = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QPoint decoration = geometry().topLeft() - frameGeometry().topLeft();
    const QPoint corner = inner.topLeft() - decoration;
    return {corner.x(), corner.y(), corner.x() + inner.width(), corner.y() + inner.height()};
}

HelpWindow* FrameWindow::helpWindow() {
    if (!m_help) m_help = new HelpWindow(nullptr);
    return m_help;
}

void FrameWindow::showHelp(int context) {
    // A Help button asks from inside its modal dialog; the help goes above that dialog.
    helpWindow()->showContext(context, QApplication::activeModalWidget());
}

void FrameWindow::saveDesktop() {
    // The entries' offsets (4, 42) stand for the frame's border and its caption and menu:
    // the rectangle given is the one whose offsets put the document area at its origin.
    QPoint origin = m_area->viewport()->mapToGlobal(QPoint(0, 0));
    ScreenRect frameForEntries{origin.x() - kDesktopOffsetX, origin.y() - kDesktopOffsetY, 0, 0};
    std::vector<DesktopEntry> entries;
    for (BoxWindow* w : boxWindows()) {
        QRect g = w->geometry();
        QPoint tl = m_area->viewport()->mapToGlobal(g.topLeft());
        entries.push_back(desktopEntryFor(w->document().box().path, w->isMinimized(),
                                          w->document().created(), frameForEntries,
                                          screenRect(QRect(tl, g.size()))));
    }
    m_model.saveDesktop(frameRectForProfile(), entries, m_port);
}

void FrameWindow::boxCommand(int id, BoxWindow* w) {
    BoxDocument& doc = w->document();
    switch (id) {
    case cmd::Save:
        if (doc.save(m_port)) m_model.showStatus(savedStatus(doc.box().path, doc.disksTakenIn()));
        break;
    case cmd::SaveAs:
        if (doc.saveAs(m_port)) {
            m_model.showStatus(savedStatus(doc.box().path));
            m_model.recent().add(doc.box().path);
        }
        break;
    case cmd::Add:
        addDisk(doc, std::string(1, m_model.settings().defaultDrive) + ":\\", m_port, m_services);
        break;
    case cmd::Delete:
        deleteDisk(doc, m_port);
        break;
    case cmd::ManualUpdate:
        manualUpdate(doc, m_port, m_services);
        break;
    case cmd::AutoUpdate:
        autoUpdate(m_model, m_port, m_services);
        break;
    case cmd::ChangeTitle:
        changeDiskTitle(doc, m_port, m_services);
        break;
    case cmd::VerifyDumps:
        verifyDumps(doc, m_port);
        break;
    case cmd::FreeSpace:
        m_port.freeSpaceDialog(freeSpaceRequest(doc.box()));
        break;
    case cmd::OpenDisk:
        w->openSelectedDisk();
        break;
    case cmd::Report:
        reportCommand(*w);
        break;
    case cmd::PrintLabels:
        inOwnWindow(m_windows.printLabels, w);
        break;
    }
}

void FrameWindow::inOwnWindow(const WindowFactories::CommandHandler& handler, BoxWindow* active) {
    BusyCursor busy;
    handler(*this, active);
}

void FrameWindow::reportCommand(BoxWindow& w) {
    auto choice = askReport(m_model, m_port);
    if (!choice) return;
    const StorageBox& box = w.document().box();
    switch (choice->destination) {
    case ReportDestination::Screen: {
        BusyCursor busy;
        m_windows.report(w, choice->key);
        break;
    }
    case ReportDestination::Printer:
        printBoxReport(box, choice->key, m_model, m_port, waitCursor());
        break;
    case ReportDestination::File:
        runFileReport(box, choice->key, m_model.home(), m_model.system().dateOrder, m_port);
        break;
    }
}

void FrameWindow::makeActive(BoxWindow& box) {
    if (m_current != &box) {
        if (m_current) m_current->document().deactivate();
        m_current = &box;
    }
    m_area->setActiveSubWindow(&box);
    box.document().menuUpdate();
    syncMenu();
}

void FrameWindow::commandForDisk(BoxWindow& box, const DiskRecord& disk, int id) {
    if (!boxWindows().contains(&box)) return;
    makeActive(box);
    // The box's commands act on the selected title: the disk whose window asked.
    if (isBoxCommand(id)) selectDisk(box.document(), disk);
    // An accelerator of a grayed item does nothing, as with the menu.
    if (QAction* act = m_actions.value(id); act && !act->isEnabled()) return;
    command(id);
}

void FrameWindow::command(int id) {
    if (isBoxCommand(id)) {
        if (BoxWindow* w = activeBoxWindow()) boxCommand(id, w);
        syncMenu();
        return;
    }
    switch (id) {
    case cmd::Open:
        if (auto chosen = m_port.chooseFile(m_model.openRequest()))
            openBox(m_model.openedBox(*chosen));
        break;
    case cmd::New:
        openBox(m_model.newBox());
        break;
    case cmd::Exit:
        close();
        break;
    case cmd::Search:
        if (auto text = m_port.inputText(searchTextRequest())) {
            BusyCursor busy;
            m_windows.search(*this, *text);
        }
        break;
    case cmd::DiskDrive:
        runDefaultDriveDialog(*this, m_model, m_systemDrives);
        break;
    case cmd::ReportConfigure:
        runReportConfigureDialog(*this, m_model, m_port);
        break;
    case cmd::HelpIndex:
        helpWindow()->showPage(helpIndexPage());
        break;
    case cmd::HelpOnHelp:
        helpWindow()->showPage(helpOnHelpPage());
        break;
    case cmd::About:
        AboutBox(this).exec();
        break;
    case cmd::SaveDeskTop:
        saveDesktop();
        break;
    case cmd::Cascade:
        m_area->cascadeSubWindows();
        break;
    case cmd::Tile:
        m_area->tileSubWindows();
        break;
    case cmd::ArrangeIcons:
        for (QMdiSubWindow* w : m_area->subWindowList())
            if (w->isMinimized()) w->showMinimized();
        break;
    case cmd::CloseAll:
        closeAllBoxes();
        break;
    case cmd::AddImages:
        inOwnWindow(m_windows.addImages, activeBoxWindow());
        break;
    case cmd::Find:
        inOwnWindow(m_windows.find, activeBoxWindow());
        break;
    case cmd::FindDuplicates:
        inOwnWindow(m_windows.findDuplicates, activeBoxWindow());
        break;
    }
    syncMenu();
}

} // namespace floppex
