// The search results window (TSearchWindow): the hits of Search For File, a line each, in
// the measured columns; a hit opens its disk's window with the file selected, and the
// selected hits copy as text.
#pragma once

#include "shell/searchwindow.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace floppex {

class FrameWindow;

/// Opens the disk window of a hit, a new one or the one open already, with the hit's file
/// selected; false when the hit's box is closed or its disk no longer holds the file there.
bool openDiskOfHit(FrameWindow& frame, const SearchResult& hit);

/// The hits as a table of seven columns: box, name, size, date, time, disk title, comment;
/// and Damage after them when a hit is damaged (its row is then drawn in dark red).
/// Cells are made when shown; nothing is kept per row beyond the hit itself.
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SearchResultsModel(std::vector<SearchResult> results, DateOrder order,
                       QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    /// Hits dragged out carry their paths as text (draggedHitsText); frame is where they
    /// are looked up.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    void setFrame(const FrameModel* frame) { m_frame = frame; }
    const std::vector<SearchResult>& results() const { return m_results; }

private:
    std::vector<SearchResult> m_results;
    DateOrder m_order;
    bool m_damageColumn = false;
    const FrameModel* m_frame = nullptr;
};

class SearchWindow : public QWidget {
    Q_OBJECT
public:
    /// Search For File with the confirmed text (UTF-8): searches every open box of the frame (the
    /// wait cursor meanwhile), shows the limit's message, then the window.
    static SearchWindow* open(FrameWindow& frame, const std::string& searchText,
                              UserInterfacePort& port);

    SearchResultsModel& results() { return m_model; }
    QTreeView* view() const { return m_view; }
    const SearchLayout& layout() const { return m_layout; }
    /// Opens the disk window of the hit in row, with its file selected; false when the
    /// hit's box is closed or its disk has changed.
    bool openHit(int row);
    /// The selected hits as TAB-separated lines, on the clipboard.
    void copySelection();
    /// Print Labels of the context menu: a label centre for each box of the selected hits,
    /// with their disks chosen.
    void printLabels();
    QAction* printLabelsAction() const { return m_printLabels; }
    /// The context menu of the hits (Print Labels).
    QMenu* contextMenu() const { return m_menu; }
    /// Opens the context menu at a screen point, or, from the keyboard, at the current hit
    /// with its first item active.
    void openContextMenu(std::optional<QPoint> at = std::nullopt);
    /// What the window says when nothing matched (hidden otherwise).
    QLabel* emptyNote() const { return m_empty; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchWindow(FrameWindow& frame, const std::string& searchText, SearchOutcome outcome);
    /// The selected hits in the order of their rows.
    std::vector<const SearchResult*> selectedHits() const;

    FrameWindow& m_frame;
    SearchResultsModel m_model;
    SearchLayout m_layout;
    QTreeView* m_view;
    QAction* m_printLabels;
    QLabel* m_empty = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace floppex
