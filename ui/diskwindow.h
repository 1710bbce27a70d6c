// The disk window (TPopWindow), a view over DiskWindowModel: the disk's title, free space
// and dates over the background picture, its comment, its icon and its files; and the
// File Information dialog (FileInfo) over one of them.
#pragma once

#include "shell/diskwindow.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace floppex {

class BoxWindow;
class IconButton;

/// The file list's lines: the disk's entry names in the window's entry order.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EntryListModel(const DiskWindowModel& model, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_model(model) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Files dragged out carry their paths as text (DiskWindowModel::dragText).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    const DiskWindowModel& m_model;

    friend class DiskWindow;
};

class DiskWindow : public QWidget {
    Q_OBJECT
public:
    /// The disk window of a title of the box window's box, owned by the box window's frame;
    /// nullptr when no disk has that title. A message of the file list is shown first.
    static DiskWindow* open(BoxWindow& owner, const std::string& title, UserInterfacePort& port);

    const DiskRecord* disk() const { return m_model.disk(); }
    DiskWindowModel& model() { return m_model; }
    QListView* fileList() const { return m_list; }
    QLineEdit* commentField() const { return m_comment; }
    IconButton* iconButton() const { return m_icon; }
    QComboBox* codePageChooser() const { return m_codePage; }
    /// Selects the line of a FileList entry and shows it.
    void selectEntry(int entryIndex);
    /// The File Information dialog for the file list's line, as a double-click or Enter
    /// opens it; one at a time.
    void openFileInfo(int row);
    /// Tests stand in for the user: called with each File Information dialog once it is
    /// shown; the dialog runs until something closes it.
    void setOnFileInfoShown(std::function<void(QDialog&)> f) { m_onFileInfoShown = std::move(f); }

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DiskWindow(DiskWindowModel model, const FrameModel& frame, UserInterfacePort& port,
               QWidget* parent);
    void chooseIcon();
    void showIcon();

    DiskWindowModel m_model;
    const FrameModel& m_frame;
    UserInterfacePort& m_port;
    EntryListModel m_entries;
    QListView* m_list;
    QLineEdit* m_comment;
    QComboBox* m_codePage;
    IconButton* m_icon;
    std::vector<QLabel*> m_texts;
    bool m_closed = false;
    QPointer<BoxWindow> m_owner;
    bool m_fileInfoOpen = false;
    std::function<void(QDialog&)> m_onFileInfoShown;
};

class FileInfoDialog : public QDialog {
    Q_OBJECT
public:
    FileInfoDialog(FileInfoModel& model, QWidget* parent = nullptr);
    QLineEdit* field(int id) const;

private:
    void showEntry();
    void step(FileInfoModel::Step result);

    FileInfoModel& m_model;
    std::vector<std::pair<int, QLineEdit*>> m_fields;
};

} // namespace floppex
