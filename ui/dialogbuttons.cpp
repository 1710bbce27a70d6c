// The dialogs' OK, Cancel and Help buttons, and their other push buttons.
#include "ui/dialogbuttons.h"

#include <QPushButton>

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

} // namespace floppex
