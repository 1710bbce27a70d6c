// The help window: one HTML page per help context, shown in a browser of its own.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace floppex {

/// The page of a help context (100 to 105, 107), or of the index and help on help.
QString helpPageForContext(int context);
QString helpIndexPage();
QString helpOnHelpPage();

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showPage(const QString& page);
    void showContext(int context) { showPage(helpPageForContext(context)); }
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

} // namespace floppex
