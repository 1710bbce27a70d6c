// A storage-box window (TMyMDIChild), the view of a BoxDocument: its whole client area is
// the list of disk titles in columns of 180 pixels.
#pragma once

#include "shell/boxdocument.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QMimeData;

namespace floppex {

/// The paths of a drop from a file manager: local files as host paths (UTF-8), other links
/// as their text, in the drop's order.
std::vector<std::string> droppedPaths(const QMimeData* data);

class BoxWindow : public QMdiSubWindow, public BoxView {
    Q_OBJECT
public:
    /// Opens the disk window of a title; nullptr opens none.
    using DiskWindowFactory = std::function<QWidget*(BoxWindow&, const std::string& title)>;

    BoxWindow(FrameModel& frame, const BoxCreation& creation, UserInterfacePort& port,
              DiskWindowFactory diskWindow = {}, QWidget* parent = nullptr);
    ~BoxWindow() override;

    BoxDocument& document() { return *m_doc; }
    QListWidget* titleList() const { return m_list; }

    /// The windows a box window owns besides its list: report windows (TReportWindow), disk
    /// windows (TPopWindow), label centres (LabelDlgWindow) and the label previews
    /// (TPreviewWindow) a label centre opens on the box's disks.
    enum class ChildKind { Report, Disk, LabelCentre, LabelPreview };
    /// A child window of this box: closed with the box; report windows by the commands that
    /// replace or remove disks, disk windows and label previews with the record they show.
    void addChildWindow(QWidget* window, ChildKind kind, const DiskRecord* disk = nullptr);

    /// The disk window of the first disk titled title exactly: the one already open (one a
    /// disk), else a new one; shown normally and brought forward. nullptr when no disk has
    /// the title or no window can be made.
    QWidget* openDiskWindow(const std::string& title);
    /// Disk | Open: the disk window of the selected title (a message when none is).
    void openSelectedDisk();

    // BoxView
    void titlesChanged() override;
    void captionChanged() override;
    void closeReportWindows() override;
    void closeDiskWindow(const DiskRecord& disk) override;
    void bringToFront() override;

signals:
    /// The window agreed to close (it is deleted later).
    void closed();
    /// Boxes, folders or disk images were dropped on the window (droppedPaths of the drop);
    /// told once the drop itself is over, so that the questions that follow do not hold up
    /// the program the files came from.
    void pathsDropped(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void titleDoubleClicked();
    struct Child {
        QPointer<QWidget> window;
        ChildKind kind;
        const DiskRecord* disk = nullptr;
    };
    /// Closes the children of kind (all of them without one), only the window of disk when
    /// one is given.
    void closeChildren(std::optional<ChildKind> kind, const DiskRecord* disk = nullptr);

    std::unique_ptr<BoxDocument> m_doc;
    UserInterfacePort& m_port;
    DiskWindowFactory m_diskWindow;
    QListWidget* m_list;
    QList<Child> m_children;
};

} // namespace floppex
