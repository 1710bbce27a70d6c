// The label designer's window (TDesignWindow): the menu, the tool buttons, and the
// drawing area whose mouse and keys go to the designer's rules in shell/designer.h.
#pragma once

#include "shell/designer.h"
#include "ui/designdialogs.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;

namespace floppex {

class ToolButton;
class DesignerCanvas;
class LabelArea;

struct DesignerSetup {
    std::string homeDir;
    DateOrder dateOrder = DateOrder::MonthFirst;
    /// Opens a help context.
    std::function<void(int)> help;
    /// The screen's pixels per inch; 0 takes the screen's own.
    int ppiX = 0;
    int ppiY = 0;
    RandomSource random = {};
};

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    /// A window on design, which must outlive it (the window closes when the design goes).
    DesignerWindow(LabelDesign& design, UserInterfacePort& port, const DesignerSetup& setup,
                   QWidget* parent = nullptr);
    ~DesignerWindow() override;

    LabelDesign& design() { return m_design; }
    Designer& designer() { return *m_designer; }
    QtDesignerDialogs& dialogs() { return m_dialogs; }
    /// Told after every change of the design (the label centre then counts as changed).
    void setChangeListener(std::function<void()> f) { m_onChange = std::move(f); }

    QWidget* canvas() const;
    ToolButton* toolButton(int id) const;
    QAction* action(int id) const;

    /// Shows what the designer's state now is: buttons, menu graying, cursor, picture.
    void refresh();

private:
    void toolClicked(int id);
    void addEditAction(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys,
                       const std::function<void()>& run);
    void addKey(const QKeySequence& key, const std::function<void()>& run);

    LabelDesign& m_design;
    QtDesignerDialogs m_dialogs;
    std::unique_ptr<Designer> m_designer;
    std::function<void(int)> m_help;
    std::function<void()> m_onChange;
    DesignerCanvas* m_canvas = nullptr;
    LabelArea* m_area = nullptr;
    std::map<int, ToolButton*> m_tools;
    std::map<int, QAction*> m_actions;
    QAction* m_undo = nullptr;
    QAction* m_delete = nullptr;
};

} // namespace floppex
