// TMyMDIWindow: the frame window, a view over FrameModel. Menu 100, accelerator table
// 100, the document area with the box windows and the drive-button bar at the bottom.
#pragma once

#include "platform/surface.h"
#include "shell/diskcommands.h"
#include "shell/frame.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace floppex {

class BoxWindow;
class HelpWindow;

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
    void setStatus(const QString& text);

signals:
    void drivePressed(int id);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<DriveButton*> m_buttons;
    QLabel* m_status;
};

class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    /// removableDrives: the drive letters the drive layer reports as removable.
    FrameWindow(FrameModel& model, UserInterfacePort& port, DiskServices& services,
                const std::vector<char>& removableDrives, QWidget* parent = nullptr);
    ~FrameWindow() override;

    /// Opens the boxes of the desktop (or main.box) as the frame's set-up does.
    void startUp();
    BoxWindow* openBox(const BoxCreation& creation);
    /// Runs a command by id, as the menu, an accelerator or a drive button would.
    void command(int id);

    FrameModel& model() { return m_model; }
    QMdiArea* documentArea() const { return m_area; }
    DriveButtonBar* driveBar() const { return m_bar; }
    QAction* action(int id) const { return m_actions.value(id); }
    QList<BoxWindow*> boxWindows() const;
    BoxWindow* activeBoxWindow() const;
    HelpWindow* helpWindow();
    void showHelp(int context);
    /// Makes the menu items show the model's enabled states.
    void syncMenu();
    /// Save DeskTop with the windows' current geometry.
    void saveDesktop();

    /// Commands carried out by the windows of later parts (search, reports, labels, free
    /// space): the handler gets the frame and, for box commands, the active box window.
    using CommandHandler = std::function<void(FrameWindow&, BoxWindow*)>;
    static void setCommandHandler(int id, CommandHandler handler);
    /// The drive list of the default drive dialog (all drives of the system).
    void setSystemDrives(std::vector<char> letters) { m_systemDrives = std::move(letters); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildAccelerators();
    void subWindowActivated(QMdiSubWindow* window);
    void rebuildWindowMenu();
    bool closeAllBoxes();
    void boxCommand(int id, BoxWindow* box);
    void layoutChildren();

    FrameModel& m_model;
    UserInterfacePort& m_port;
    DiskServices& m_services;
    QWidget* m_client;
    QMdiArea* m_area;
    DriveButtonBar* m_bar;
    QMap<int, QAction*> m_actions;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QPointer<BoxWindow> m_current;
    QPointer<HelpWindow> m_help;
    std::vector<char> m_systemDrives;
    bool m_closing = false;
};

} // namespace floppex
