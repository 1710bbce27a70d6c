// A frame window over a temporary home, driven through the scripted port.
#pragma once

#include "support/scriptedport.h"
#include "support/tempdir.h"
#include "ui/boxwindow.h"
#include "ui/framewindow.h"
#include "ui/programwindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace floppex::test {

/// Lets closed windows go: posted events, then the deferred deletions.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// The visible top-level windows of type T, in the application's order.
template <class T> QList<T*> visibleTopLevels() {
    QList<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) out.append(w);
    return out;
}

/// The first visible top-level window of type T (with that caption, when one is given), or
/// nullptr.
template <class T> T* topWindow(const QString& caption = {}) {
    for (T* w : visibleTopLevels<T>())
        if (caption.isNull() || w->windowTitle() == caption) return w;
    return nullptr;
}

/// A picture of w as it is drawn, NAME.png in the test build's folder, for a person to look at.
inline void shoot(QWidget* w, const char* name) {
    EXPECT_TRUE(w->grab().toImage().save(QString(FLOPPEX_SCREENSHOT_DIR) + "/" + name + ".png"))
        << name;
}

/// A double-click on a line of a view as a window system delivers it: a click, then the
/// second press as a double-click.
inline void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
    QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

/// The child of root whose "controlId" property is id, or nullptr.
template <class T = QWidget> T* findControl(QObject* root, int id) {
    for (T* w : root->findChildren<T*>())
        if (w->property("controlId").toInt() == id) return w;
    return nullptr;
}

/// A drop of local files on target as a file manager makes it: the drag enters, and only
/// when target takes it, the drop. Whether the drop was taken.
inline bool dropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << (p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

class FrameFixture {
public:
    FrameFixture() : windows(programWindows(port)) {
        std::filesystem::create_directories(home.file("boxes"));
        profile = std::make_unique<Profile>(home.file("win.ini"));
    }
    FrameWindow& frame(const std::vector<char>& removable = {}) {
        if (!m_frame) {
            model = std::make_unique<FrameModel>(home.path(), *profile);
            services = standardDiskServices(*model);
            m_frame = std::make_unique<FrameWindow>(*model, port, services, removable, windows);
            m_frame->show();
        }
        return *m_frame;
    }
    void reset() {
        m_frame.reset();
        model.reset();
    }

    TempDir home;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<FrameModel> model;
    ScriptedPort port;
    DiskServices services;
    /// The windows of the frame's commands, the program's unless a test puts its own in
    /// before frame() is first called.
    WindowFactories windows;

private:
    std::unique_ptr<FrameWindow> m_frame;
};

} // namespace floppex::test
