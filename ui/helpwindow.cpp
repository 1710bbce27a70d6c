// The help pages live in the program's resources under :/help.
#include "ui/helpwindow.h"

#include "ui/reachable.h"

#include "ui/windowkeys.h"

#include <QEvent>
#include <QIcon>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace floppex {

QString helpPageForContext(int context) {
    switch (context) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 107:
        return QString("qrc:/help/%1.html").arg(context);
    default:
        return helpIndexPage();
    }
}
QString helpIndexPage() {
    return "qrc:/help/index.html";
}
QString helpOnHelpPage() {
    return "qrc:/help/helponhelp.html";
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpWindow");
    keepOnScreen(*this);
    setWindowTitle("Floppex Help");
    setWindowIcon(QIcon(":/pictures/Floppex1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(true);
    bar->addAction("Contents", this, [this] { showPage(helpIndexPage()); });
    bar->addAction("Back", m_browser, &QTextBrowser::backward);
    bar->addAction("Forward", m_browser, &QTextBrowser::forward);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
    resize(520, 420);
    closeOnEscape(*this);
}

void HelpWindow::showPage(const QString& page, QWidget* over) {
    m_browser->setSource(QUrl(page));
    // A window of its own behind a modal dialog would be out of reach until the dialog
    // closes; as the dialog's own window it stands above it and takes input.
    if (over && parentWidget() != over) {
        QRect place = geometry();
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        setParent(over, Qt::Window);
        // Where the user left it; the first time, where the window manager puts it.
        if (m_placed) setGeometry(place);
        over->installEventFilter(this);
    }
    show();
    raise();
    activateWindow();
    m_placed = true;
}

void HelpWindow::standAlone() {
    if (QWidget* owner = parentWidget()) owner->removeEventFilter(this);
    QRect place = geometry();
    setParent(nullptr, Qt::Window);
    setGeometry(place);
    show();
    raise();
    activateWindow();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog closes: the help it showed stays, in front.
    if (watched == parentWidget() && event->type() == QEvent::Hide && isVisible()) standAlone();
    return QWidget::eventFilter(watched, event);
}

} // namespace floppex
