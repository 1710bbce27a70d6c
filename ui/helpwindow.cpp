// The help pages live in the program's resources under :/help.
#include "ui/helpwindow.h"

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
}

void HelpWindow::showPage(const QString& page) {
    m_browser->setSource(QUrl(page));
    show();
    raise();
    activateWindow();
}

} // namespace floppex
