// The status bar's two parts; both carry names a screen reader reads out.
#include "ui/framestatusbar.h"

#include <QLabel>
#include <QProgressBar>

namespace floppex {

// Shows a message beside a progress bar that stays hidden until startProgress sets its range;
// stepProgress relies on that range, and stopProgress leaves the last text for the caller to
// replace.
FrameStatusBar::FrameStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("statusBar");
    setAccessibleName("Status");
    m_message = new QLabel(this);
    m_message->setObjectName("statusMessage");
    // QLabel would otherwise guess the format and render text that looks like markup.
    m_message->setTextFormat(Qt::PlainText);
    addWidget(m_message, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("statusProgress");
    m_progress->setAccessibleName("Progress");
    m_progress->setMaximumWidth(200);
    m_progress->setTextVisible(false);
    m_progress->hide();
    addPermanentWidget(m_progress);
}

void FrameStatusBar::setMessage(const QString& text) {
    m_message->setText(text);
}

QString FrameStatusBar::message() const {
    return m_message->text();
}

void FrameStatusBar::startProgress(const QString& text, int total) {
    m_progress->setRange(0, total);
    // setRange keeps an old value that still fits, so a second run would start partly filled.
    m_progress->setValue(0);
    m_progress->setAccessibleDescription(text);
    m_progress->show();
    m_message->setText(text);
}

void FrameStatusBar::stepProgress(const QString& text, int done) {
    // A total of 0 leaves the maximum at 0 and done is ignored; with a total of 5, done = 2 fills
    // 40 percent.
    if (m_progress->maximum() > 0) m_progress->setValue(done);
    m_progress->setAccessibleDescription(text);
    m_message->setText(text);
}

void FrameStatusBar::stopProgress() {
    m_progress->hide();
}

} // namespace floppex
