// "LabelDlgWindow", the label centre: a modeless view over LabelCentreDialogModel owned by
// a box window. It shows the disks, label types and designs, the First Label grid and the
// copies, runs the Label Type and Label Design menus, and opens the Sheet Design dialog,
// the previews and (through the frame's factory) the label designer.
#pragma once

#include "shell/labelcentredialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QMenuBar;

namespace floppex {

class ArrowPair;
class BoxWindow;
class FrameWindow;
class PreviewWindow;

/// A box of the First Label grid: a click asks the model, which alone changes the state.
class GridBox : public QCheckBox {
    Q_OBJECT
public:
    GridBox(int id, QWidget* parent);
    int id() const { return m_id; }

protected:
    void nextCheckState() override {}

private:
    int m_id;
};

class LabelCentreDialog : public QDialog {
    Q_OBJECT
public:
    /// Print Labels of a box window: a new label centre over its box, owned by it, with
    /// the disks of these titles chosen; shown at once.
    static LabelCentreDialog* open(FrameWindow& frame, BoxWindow& box,
                                   const std::vector<std::string>& preselected = {});
    ~LabelCentreDialog() override;

    LabelCentreDialogModel& model() { return *m_model; }
    FrameWindow& frame() { return m_frame; }
    QListWidget* diskList() const { return m_disks; }
    QListWidget* typeList() const { return m_types; }
    QListWidget* designList() const { return m_designs; }
    GridBox* gridBox(int id) const;
    QLineEdit* copiesField() const { return m_copies; }
    ArrowPair* copiesArrows() const { return m_copiesArrows; }
    QMenuBar* menu() const { return m_menu; }
    /// The menu item of a Label Type or Label Design command.
    QAction* action(int id) const { return m_actions.value(id); }
    /// The previews open now, oldest first.
    QList<PreviewWindow*> previews() const;

    /// A Label Type or Label Design command, as its menu item gives it.
    void command(int id);
    void preview();
    void print();
    /// OK: closes, asking to save the label files when they were changed.
    void accept() override;
    /// Cancel, Escape, the close button or the box window's closing: closes without saving.
    void reject() override;

private:
    LabelCentreDialog(FrameWindow& frame, BoxWindow& box);
    // The builders of the dialog's parts; the lists and the menu are made by the constructor.
    void buildMenu();
    QGroupBox* firstLabelGroup();
    QHBoxLayout* copiesRow();
    QHBoxLayout* buttonRow();
    /// The lists' changes, into the model.
    void connectLists();
    void showDisks();
    void showTypes();
    void showGrid();
    void showDesigns();
    void showCopies();
    void runSheetDesign(SheetDesign& dialog);
    void openDesigner(LabelDesign& design);
    void designRemoved(const LabelDesign& design);
    /// The designers and previews go with the label centre.
    void closeOwned();

    FrameWindow& m_frame;
    QPointer<BoxWindow> m_box;
    std::unique_ptr<LabelCentreDialogModel> m_model;
    QMenuBar* m_menu;
    QMap<int, QAction*> m_actions;
    QListWidget* m_disks;
    QListWidget* m_types;
    QListWidget* m_designs;
    QList<GridBox*> m_grid;
    QLineEdit* m_copies;
    ArrowPair* m_copiesArrows;
    struct Designer {
        QPointer<QWidget> window;
        const LabelDesign* design;
    };
    QList<Designer> m_designers;
    QList<QPointer<PreviewWindow>> m_previews;
};

} // namespace floppex
