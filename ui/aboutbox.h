// About_Box, "About Floppex": the program icon, its name and version.
#pragma once

#include <QDialog>

namespace floppex {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace floppex
