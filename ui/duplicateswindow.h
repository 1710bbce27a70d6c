// The duplicates window: Find Duplicates over the open boxes, a row a file with its places
// below it; a place opens its disk's window with the file selected, the key can be changed
// in the window, and the selected rows copy as text.
#pragma once

#include "shell/duplicateswindow.h"

#include <QAbstractItemModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QTreeView;

namespace floppex {

class FrameWindow;

/// Two levels in seven columns (name, size, date, time, box, disk, folder): a row a file,
/// with its key and its number of disks, and under it a row a place.
class DuplicatesModel : public QAbstractItemModel {
    Q_OBJECT
public:
    DuplicatesModel(DateOrder order, QObject* parent = nullptr);
    void setRows(DuplicateRows rows);
    const DuplicateRows& rows() const { return m_rows; }
    /// The place of a place row; nullptr for a file's row.
    const DuplicateRowPlace* placeAt(const QModelIndex& index) const;
    /// A row's line of floppex-cli duplicates.
    std::string lineAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DuplicateRows m_rows;
    DateOrder m_order;
};

class DuplicatesWindow : public QWidget {
    Q_OBJECT
public:
    /// Find Duplicates: the window over the frame's open boxes, by the default key.
    static DuplicatesWindow* open(FrameWindow& frame);

    DuplicatesModel& model() { return m_model; }
    QTreeView* view() const { return m_view; }
    QComboBox* keyChoice() const { return m_key; }
    /// Looks again through the open boxes by key.
    void find(DuplicateKey key);
    /// Opens the disk window of the place in index with its file selected; false for a
    /// file's row, or when the place's box is closed or its disk has changed.
    bool openPlace(const QModelIndex& index);
    /// The selected rows as lines of floppex-cli duplicates, on the clipboard.
    void copySelection();

private:
    explicit DuplicatesWindow(FrameWindow& frame);

    FrameWindow& m_frame;
    DuplicatesModel m_model;
    QComboBox* m_key;
    QLabel* m_count;
    QTreeView* m_view;
};

} // namespace floppex
