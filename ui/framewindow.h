// The frame window (TMyMDIWindow), a view over FrameModel: the menu and accelerators, the
// document area with the box windows and the drive-button bar at the bottom.
#pragma once

#include "platform/drives.h"
#include "platform/mountwatch.h"
#include "platform/surface.h"
#include "shell/diskcommands.h"
#include "shell/framemodel.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMimeData;
class QSocketNotifier;

namespace floppex {

class BoxWindow;
class FrameStatusBar;
class HelpWindow;
class LabelCentreDialog;
struct LabelDesign;

/// An owner-drawn drive button: the bitmap, the outline and the bevel.
class DriveButton : public QAbstractButton {
    Q_OBJECT
public:
    DriveButton(int id, const QPixmap& bitmap, QWidget* parent);
    int id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_id;
    Bitmap m_bitmap;
};

/// The bar of drive buttons along the bottom of the frame's client area.
class DriveButtonBar : public QWidget {
    Q_OBJECT
public:
    /// letters: the removable drives; buttons for A: to D: among them, in that order.
    DriveButtonBar(const std::vector<char>& letters, QWidget* parent);
    QList<DriveButton*> buttons() const { return m_buttons; }
    /// The buttons made anew for these letters.
    void setLetters(const std::vector<char>& letters);

signals:
    void drivePressed(int id);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<DriveButton*> m_buttons;
};

class FrameWindow;

/// The windows of the frame's commands, handed to the frame when it is made: the disk
/// window of a box window's title, the search results of Search For File, the box and
/// frame commands carried out by windows of their own (reports, labels, free space), and
/// the label designer that a label centre opens on one of its designs.
struct WindowFactories {
    using CommandHandler = std::function<void(FrameWindow&, BoxWindow* active)>;
    using SearchHandler = std::function<void(FrameWindow&, const std::string& searchText)>;
    /// Returns the designer window, which the label centre owns and closes with the design
    /// or with itself; nullptr when none opens.
    using DesignerFactory = std::function<QWidget*(LabelCentreDialog&, LabelDesign&)>;

    std::function<QWidget*(BoxWindow&, const std::string& title)> diskWindow;
    /// A screen report of a box window's box, sorted by key.
    std::function<void(BoxWindow&, ReportSort key)> report;
    SearchHandler search;
    std::map<int, CommandHandler> commands;
    DesignerFactory labelDesigner;
};

class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    /// removableDrives: the drive letters the drive layer reports as removable.
    FrameWindow(FrameModel& model, UserInterfacePort& port, DiskServices& services,
                const std::vector<char>& removableDrives, WindowFactories windows = {},
                QWidget* parent = nullptr);
    ~FrameWindow() override;

    /// Opens the boxes of the desktop (or main.box) as the frame's set-up does.
    void startUp();
    BoxWindow* openBox(const BoxCreation& creation);
    /// Runs a command by id, as the menu, an accelerator or a drive button would.
    void command(int id);
    /// A key of a disk window (F2 to F5): its box becomes the active one with the disk's
    /// title selected, then the command runs as from the frame.
    void commandForDisk(BoxWindow& box, const DiskRecord& disk, int id);

    FrameModel& model() { return m_model; }
    UserInterfacePort& port() { return m_port; }
    const WindowFactories& windows() const { return m_windows; }
    QMdiArea* documentArea() const { return m_area; }
    DriveButtonBar* driveBar() const { return m_bar; }
    FrameStatusBar* frameStatusBar() const { return m_status; }
    QAction* action(int id) const { return m_actions.value(id); }
    QList<BoxWindow*> boxWindows() const;
    /// The box window of a box document, or nullptr.
    BoxWindow* boxWindowOf(const BoxDocument* document) const;
    BoxWindow* activeBoxWindow() const;
    HelpWindow* helpWindow();
    void showHelp(int context);
    /// Makes the menu items show the model's enabled states.
    void syncMenu();
    /// Save DeskTop with the windows' current geometry.
    void saveDesktop();

    /// The drive list of the default drive dialog (all drives of the system).
    void setSystemDrives(std::vector<char> letters) { m_systemDrives = std::move(letters); }
    /// The drive buttons and the default drive dialog's letters as the drives stand; the
    /// status bar says which media came and went since the drives shown before.
    void showDrives(DriveTable drives);
    /// Shows the drives of the profile and the mounted media, and follows the mount table:
    /// each change of it shows the drives read anew. paths: where the table and the
    /// devices' flags are read.
    void watchMedia(SystemPaths paths = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Storage boxes (.box) and Orbilog catalogues (.dta) dropped on the frame open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildAccelerators();
    void subWindowActivated(QMdiSubWindow* window);
    void rebuildWindowMenu();
    void rebuildRecentMenu();
    void openRecent(const std::string& path);
    /// The local files of a drop that the frame opens: boxes and Orbilog catalogues.
    static QStringList droppedBoxes(const QMimeData* data);
    /// A drop on a box window: its folders and disk images are added to that box, its
    /// boxes open.
    void dropOnBox(BoxWindow& box, const QStringList& paths);
    /// The box becomes the active one, whether or not the frame is the active window.
    void makeActive(BoxWindow& box);
    /// The frame's rectangle in the form "X", "Y", "W", "H" keep it.
    ScreenRect frameRectForProfile() const;
    bool closeAllBoxes();
    void boxCommand(int id, BoxWindow* box);
    void reportCommand(BoxWindow& box);
    void layoutChildren();

    FrameModel& m_model;
    UserInterfacePort& m_port;
    DiskServices& m_services;
    WindowFactories m_windows;
    QWidget* m_client;
    QMdiArea* m_area;
    DriveButtonBar* m_bar;
    FrameStatusBar* m_status;
    QMap<int, QAction*> m_actions;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QPointer<BoxWindow> m_current;
    QPointer<HelpWindow> m_help;
    std::vector<char> m_systemDrives;
    std::vector<char> m_buttonLetters;
    std::optional<DriveTable> m_drives;
    SystemPaths m_mediaPaths;
    std::unique_ptr<MountWatch> m_mountWatch;
    QSocketNotifier* m_mountNotifier = nullptr;
    bool m_closing = false;
};

} // namespace floppex
