// Accessible roles of the program's own windows.
#include "ui/windowaccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

namespace floppex {

namespace {

// Gives the listed window classes the accessible role of a window, through a factory that Qt asks
// by class name; null leaves any other object to Qt's usual handling. The names must match the
// classes' full names, namespace included.
QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == "floppex::DiskWindow" || className == "floppex::SearchWindow" ||
        className == "floppex::ReportWindow" || className == "floppex::PreviewWindow" ||
        className == "floppex::DuplicatesWindow" || className == "floppex::HelpWindow")
        if (auto* w = qobject_cast<QWidget*>(object))
            return new QAccessibleWidget(w, QAccessible::Window);
    return nullptr;
}

} // namespace

void installWindowAccessibility() {
    static std::once_flag once;
    // Threads that call at the same time wait here until the factory is installed.
    std::call_once(once, [] { QAccessible::installFactory(windowInterface); });
}

} // namespace floppex
