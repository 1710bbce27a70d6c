// The Qt port's message boxes and text input: what the user sees and what each button
// answers. The dialogs are modal, so a timer answers them as a user would.
#include "ui/guifixture.h"
#include "ui/qtport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace floppex {
namespace {

// Runs act on the modal dialog as soon as it is shown.
void whenModal(const std::function<void(QWidget*)>& act) {
    // The timer has to be running before the test makes its blocking call. The dialog's own event
    // loop then delivers the timeouts while that call waits.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // This is null until the dialog is up, so the timer keeps polling every 10 ms and acts on
        // the first modal window it finds.
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before act runs, so that one call answers one dialog. The timer is still
            // inside its own signal here, hence deleteLater rather than delete.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

TEST(QtPort, MessageBoxesWithTheFourButtonSetsAndIcons) {
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon qtIcon;
        // Three of the four cases press something other than the first button of their set, so a
        // port that gave a fixed answer per set would not pass them all.
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, Icon::Stop, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok,
         Answer::Ok},
        {Buttons::OkCancel, Icon::Information, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, Icon::Exclamation, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Warning, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, Icon::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
         QMessageBox::Yes, Answer::Yes},
    };
    QtPort port;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        QMessageBox::StandardButtons seen;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString caption, text;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // Everything is copied out before the click, because the click ends the dialog and the
            // checks below run only after message() has returned.
            seen = box->standardButtons();
            seenIcon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        Answer a = port.message("Save Changes to main.box?", "Floppex", c.buttons, c.icon);
        EXPECT_EQ(a, c.answer);
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(seenIcon, c.qtIcon);
        EXPECT_EQ(caption, "Floppex");
        EXPECT_EQ(text, "Save Changes to main.box?");
    }
}

TEST(QtPort, TextInputTakesAtMostSizeLessOneCharacters) {
    QtPort port;
    int maxLength = 0;
    QString prompt;
    whenModal([&](QWidget* w) {
        auto* edit = test::findControl<QLineEdit>(w, 101);
        ASSERT_NE(edit, nullptr);
        maxLength = edit->maxLength();
        prompt = w->windowTitle();
        edit->setText("Disk 2");
        test::findControl<QPushButton>(w, 1)->click();
    });
    // The size 21 counts one place beyond the text, so the edit control takes 20 characters. "Disk
    // 1" is the starting text, which the timer's callback replaces with "Disk 2" before it presses
    // button 1.
    auto text = port.inputText({"Change Disk Title", "Please enter new disk title", "Disk 1", 21});
    EXPECT_EQ(text, "Disk 2");
    EXPECT_EQ(maxLength, 20);
    EXPECT_EQ(prompt, "Change Disk Title");

    // Button 2 gives no value at all, which a caller can tell from a text left empty.
    whenModal([](QWidget* w) { test::findControl<QPushButton>(w, 2)->click(); });
    EXPECT_EQ(port.inputText({"", "File Name (Wildcards OK) or Comments", "*.*", 13}),
              std::nullopt);
}

} // namespace
} // namespace floppex
