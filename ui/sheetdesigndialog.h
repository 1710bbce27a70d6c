// "Sheet_Design", the Sheet Design dialog: a view over the SheetDesign model that edits
// one label type, with the sheet's picture and the Test button's alignment sheet.
#pragma once

#include "printing/sheetdesign.h"

#include <QDialog>
#include <functional>
#include <map>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;

namespace floppex {

class ArrowPair;

class SheetDesignDialog : public QDialog {
    Q_OBJECT
public:
    /// help opens the dialog's help page.
    SheetDesignDialog(SheetDesign& model, const std::function<void()>& help,
                      QWidget* parent = nullptr);

    /// The edit field 101, 107 to 114 or the unit field 206.
    QLineEdit* field(int id) const;
    /// The sheet-size button 102 to 105.
    QRadioButton* radio(int id) const;
    /// The arrows 301 to 306.
    ArrowPair* arrows(int id) const;

    /// OK: the model reads and checks; the dialog stays open when the user goes back to
    /// correct a warning.
    void accept() override;
    void reject() override;
    /// Test: the alignment sheet for the values on screen; the dialog stays open.
    void test();

private:
    // The builders of the dialog's parts, in the order they are laid out.
    QGroupBox* nameGroup();
    QGroupBox* sizeGroup();
    QGridLayout* numberFields();
    QGroupBox* layoutGroup();
    QHBoxLayout* buttonRow(const std::function<void()>& help);

    void arrow(int arrowId, int direction);
    /// The texts as typed, into the model.
    void takeFields();
    void showField(int id);

    SheetDesign& m_model;
    std::map<int, QLineEdit*> m_fields;
    std::map<int, QRadioButton*> m_radios;
    std::map<int, ArrowPair*> m_arrows;
};

} // namespace floppex
