// The About box.
#include "ui/aboutbox.h"

#include "platform/notice.h"
#include "ui/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace floppex {

// Stacks a row of icon and text, the notice and the OK button. The children get their parent here
// and are deleted with the dialog.
AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("About_Box");
    setWindowTitle("About Floppex");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/pictures/Floppex1").pixmap(32, 32));
    auto* text = new QLabel("<b>Floppex</b><br>Version 3.0b", this);
    text->setObjectName("aboutText");
    row->addWidget(icon);
    row->addSpacing(12);
    // The stretch of 1 gives spare width to the text, so the icon stays at the left.
    row->addWidget(text, 1);
    layout->addLayout(row);
    // The notice stands under the name and version, apart from them.
    auto* notice = new QLabel(
        QString::fromUtf8(kCopyright.data(), static_cast<int>(kCopyright.size())) +
            "<br>Free software under the GNU General Public License,<br>version 3 or later. "
            "There is NO WARRANTY.",
        this);
    notice->setObjectName("aboutNotice");
    QFont small = notice->font();
    // Scales the notice from the font in use and not to a fixed size: 10 points become 9.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    notice->setFont(small);
    layout->addSpacing(8);
    layout->addWidget(notice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setProperty("controlId", 1);
    // The button box only reports the click; this connection is what closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Comes last, when the layout holds all its widgets.
    fixDialogSize(*this);
}

} // namespace floppex
