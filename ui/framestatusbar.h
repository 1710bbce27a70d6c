// The frame's status bar: what the last command did, and a progress bar while a disk or a
// shelf of images is read.
#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace floppex {

class FrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FrameStatusBar(QWidget* parent = nullptr);

    void setMessage(const QString& text);
    QString message() const;
    /// Shows the progress bar with text; a total of 0 makes it a busy bar, for work whose
    /// end is not known beforehand (a disk's entries).
    void startProgress(const QString& text, int total = 0);
    void stepProgress(const QString& text, int done = 0);
    void stopProgress();
    QProgressBar* progressBar() const { return m_progress; }

private:
    QLabel* m_message;
    QProgressBar* m_progress;
};

} // namespace floppex
