// The dialogs' OK, Cancel and Help buttons, and their other push buttons.
#include "ui/dialogbuttons.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

namespace floppex {

// Builds the parts that dialogs share: the standard button row, single push buttons, radio groups
// with optional pictures, and the final fixed size. The widgets are parented to the dialog or to a
// box inside it, so Qt deletes them along with it. The buttons carry their control number in a
// "controlId" property. A dialog adds its widgets first and calls fixDialogSize last, because that
// function measures what has been laid out.
QDialogButtonBox* addDialogButtons(QDialog& dialog, std::function<void()> onHelp) {
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QDialogButtonBox::Ok)->setProperty("controlId", 1);
    buttons->addButton(QDialogButtonBox::Cancel)->setProperty("controlId", 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (onHelp) {
        QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
        help->setProperty("controlId", 998);
        QObject::connect(help, &QPushButton::clicked, &dialog, std::move(onHelp));
    }
    return buttons;
}

void fixDialogSize(QDialog& dialog) {
    // Changing window flags hides a window that is already showing, so this belongs before the
    // dialog is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (QLayout* layout = dialog.layout()) layout->activate();
    QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    // A size the dialog gave itself (room for a list's columns) is kept.
    if (dialog.testAttribute(Qt::WA_Resized)) size = size.expandedTo(dialog.size());
    // A title bar sets its caption in a bold face, beside an icon and up to three buttons;
    // the caption's width is measured a little generously for fonts of window managers.
    QFont caption = dialog.font();
    caption.setBold(true);
    // For a caption 200 pixels wide in a font 16 high this gives 240 + 96 + 24 = 360 pixels. The
    // multiplications come before the integer divisions, so little is lost to rounding.
    const int room = QFontMetrics(caption).horizontalAdvance(dialog.windowTitle()) * 6 / 5 +
                     4 * QFontMetrics(caption).height() * 3 / 2 + 24;
    size.setWidth(std::max(size.width(), room));
    dialog.setFixedSize(size);
}

QPushButton* addPushButton(QDialog& dialog, QBoxLayout& row, int id, const QString& text,
                           std::function<void()> onClick) {
    auto* b = new QPushButton(text, &dialog);
    b->setProperty("controlId", id);
    row.addWidget(b);
    QObject::connect(b, &QPushButton::clicked, &dialog, std::move(onClick));
    return b;
}

QButtonGroup* addRadioGroup(QDialog& dialog, QBoxLayout& into, const char* title,
                            std::initializer_list<RadioChoice> choices, int checked,
                            int firstPictureId, int firstPicture) {
    auto* box = new QGroupBox(title, &dialog);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(&dialog);
    int row = 0;
    for (const RadioChoice& c : choices) {
        auto* radio = new QRadioButton(c.text, box);
        radio->setProperty("controlId", c.id);
        // The control id doubles as the group's button id, so checkedId() gives the chosen control
        // directly.
        group->addButton(radio, c.id);
        grid->addWidget(radio, row, 0);
        if (c.id == checked) radio->setChecked(true);
        if (firstPictureId) {
            auto* picture = new QToolButton(box);
            picture->setIcon(QPixmap(":/pictures/" + QString::number(firstPicture + row)));
            // An icon that offers no sizes falls back to 48 by 16.
            picture->setIconSize(picture->icon().availableSizes().value(0, QSize(48, 16)));
            picture->setAutoRaise(true);
            picture->setFocusPolicy(Qt::NoFocus);
            picture->setProperty("controlId", firstPictureId + row);
            picture->setAccessibleName(QString(c.text).remove('&') + " picture");
            // Goes through the radio's own click, so listeners see the same signals as for a
            // direct click.
            QObject::connect(picture, &QToolButton::clicked, radio, &QRadioButton::click);
            grid->addWidget(picture, row, 1);
        }
        ++row;
    }
    // The empty row below the last choice takes up spare height and keeps the radios together at
    // the top.
    grid->setRowStretch(row, 1);
    into.addWidget(box);
    return group;
}

} // namespace floppex
