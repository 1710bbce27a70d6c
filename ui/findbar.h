// The find bar (Edit | Find, Ctrl+F): a query over every open box, the hits shown as it is
// typed in a list without a row limit, sorted by its column headers, refined by further
// queries; Enter or a double-click opens a hit's disk at the file, and the hits copy,
// print and export as CSV.
#pragma once

#include "shell/findbar.h"

#include <QAbstractTableModel>
#include <QDockWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace floppex {

class FrameWindow;

/// The rows of the find bar; cells are made when shown.
class FindResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FindResultsModel(FindBarModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    /// The rows are the model's anew.
    void reload();

private:
    FindBarModel& m_model;
};

class FindBar : public QDockWidget {
    Q_OBJECT
public:
    /// Edit | Find: the frame's find bar, made the first time, shown with its query field
    /// focused and its text selected.
    static FindBar* open(FrameWindow& frame);

    FindBarModel& model() { return m_model; }
    FindResultsModel& results() { return m_results; }
    QLineEdit* queryField() const { return m_query; }
    QTreeView* view() const { return m_view; }
    QLabel* countLabel() const { return m_count; }
    QLabel* withinLabel() const { return m_within; }
    QPushButton* refineButton() const { return m_refine; }

    /// Runs the query field's text.
    void runQuery();
    /// Search within these results.
    void refine();
    /// Back to every open box.
    void showAll();
    /// Opens the disk window of the hit in row with its file selected; false when its box
    /// is closed or its disk has changed.
    bool openRow(int row);
    /// The selected rows as TAB-separated lines, on the clipboard.
    void copySelection();
    /// Prints the rows as shown.
    void printRows();
    /// Asks for a file and writes the rows as shown into it as CSV.
    void exportCsv();

private:
    explicit FindBar(FrameWindow& frame);
    /// The rows in the order shown: the selected ones, or all when none is.
    std::vector<std::size_t> selectedRows() const;
    std::vector<std::size_t> allRows() const;
    void showState();
    /// Runs the query again when a box of the hits changed or closed.
    void followBoxes();

    FrameWindow& m_frame;
    FindBarModel m_model;
    FindResultsModel m_results;
    QLineEdit* m_query;
    QLabel* m_count;
    QLabel* m_within;
    QPushButton* m_refine;
    QPushButton* m_showAll;
    QTreeView* m_view;
    QTimer* m_follow;
};

} // namespace floppex
