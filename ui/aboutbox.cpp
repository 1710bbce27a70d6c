// The About box.
#include "ui/aboutbox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace floppex {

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
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setProperty("controlId", 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace floppex
