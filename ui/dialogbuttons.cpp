// The dialogs' OK, Cancel and Help buttons, and their other push buttons.
#include "ui/dialogbuttons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace floppex {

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
        group->addButton(radio, c.id);
        grid->addWidget(radio, row, 0);
        if (c.id == checked) radio->setChecked(true);
        if (firstPictureId) {
            auto* picture = new QToolButton(box);
            picture->setIcon(QPixmap(":/pictures/" + QString::number(firstPicture + row)));
            picture->setIconSize(picture->icon().availableSizes().value(0, QSize(48, 16)));
            picture->setAutoRaise(true);
            picture->setFocusPolicy(Qt::NoFocus);
            picture->setProperty("controlId", firstPictureId + row);
            picture->setAccessibleName(QString(c.text).remove('&') + " picture");
            QObject::connect(picture, &QToolButton::clicked, radio, &QRadioButton::click);
            grid->addWidget(picture, row, 1);
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    into.addWidget(box);
    return group;
}

} // namespace floppex
