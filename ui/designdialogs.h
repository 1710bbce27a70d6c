// The designer's four edit dialogs as widgets over their models: Line Characteristics,
// Border Characteristics, Disk Info Text and File Rectangle Design.
#pragma once

#include "shell/designer.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace floppex {

class QtDesignerDialogs : public DesignerDialogs {
public:
    /// The dialogs belong to parent; help opens a help context.
    QtDesignerDialogs(QWidget* parent, UserInterfacePort& port, std::function<void(int)> help);

    bool editLine(LineObject& line) override;
    bool editBorder(BorderObject& border) override;
    bool editText(TextObject& text) override;
    bool editFileRect(FileRectObject& rect) override;

    /// Tests stand in for the user: called with each dialog once it is shown, before it
    /// runs; the dialog then runs until the callback (or anything) closes it.
    void setOnShown(std::function<void(QWidget& dialog)> f) { m_onShown = std::move(f); }

private:
    /// Runs the dialog; true when it was left with OK.
    bool run(QDialog& dialog);
    /// Runs the dialog; on OK the model stores its fields.
    template <class Model> bool confirmed(QDialog& dialog, Model& model) {
        if (!run(dialog)) return false;
        model.ok();
        return true;
    }

    QPointer<QWidget> m_parent;
    UserInterfacePort& m_port;
    std::function<void(int)> m_help;
    std::function<void(QWidget&)> m_onShown;
};

} // namespace floppex
