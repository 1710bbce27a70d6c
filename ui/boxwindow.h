// TMyMDIChild: a storage-box window, the view of a BoxDocument. Its whole client area is
// the title list (control 101) in columns of 180 pixels.
#pragma once

#include "shell/boxdocument.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QListWidget;

namespace floppex {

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

    /// A child window of this box (report and disk windows): closed with the box and by
    /// the commands that replace or remove disks. kind is "TReportWindow" or "TPopWindow".
    void addChildWindow(QWidget* window, const char* kind);

    // BoxView
    void titlesChanged() override;
    void captionChanged() override;
    void closeReportWindows() override;
    void closeDiskWindow(std::string_view title) override;
    void bringToFront() override;

signals:
    /// The window agreed to close (it is deleted later).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void titleDoubleClicked();
    void closeChildren(const char* kind, const QString& caption = {});

    std::unique_ptr<BoxDocument> m_doc;
    UserInterfacePort& m_port;
    DiskWindowFactory m_diskWindow;
    QListWidget* m_list;
    QList<QPointer<QWidget>> m_children;
};

} // namespace floppex
