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
    /// Shows the page above every window; over a modal dialog (the one whose Help button
    /// asked), the window stands above that dialog and takes input beside it, and stays in
    /// front when the dialog closes.
    void showPage(const QString& page, QWidget* over = nullptr);
    void showContext(int context, QWidget* over = nullptr) {
        showPage(helpPageForContext(context), over);
    }
    QTextBrowser* browser() const { return m_browser; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void standAlone();
    QTextBrowser* m_browser;
    bool m_placed = false;
};

} // namespace floppex
