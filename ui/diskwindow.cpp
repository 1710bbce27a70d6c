// The disk window's and the File Information dialog's widgets.
#include "ui/diskwindow.h"

#include "ui/dialogbuttons.h"
#include "ui/reachable.h"

#include "platform/codepage.h"
#include "render/qtcharset.h"
#include "render/qtsurface.h"
#include "shell/picturebuttons.h"
#include "ui/boxwindow.h"
#include "ui/framewindow.h"
#include "ui/picturebuttons.h"
#include "ui/rowsview.h"
#include "ui/windowkeys.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace floppex {

namespace {

// Puts a disk's window and its File Information dialog on screen as Qt widgets over models that
// hold the contents. DiskWindow::open checks the model before building a window, and the
// constructor places the widgets at rectangles the model gives. EntryListModel reads its lines
// from the same DiskWindowModel as the window, so a code page change needs a reset of the list. A
// new icon or code page reaches the model at once, the disk comment only when the window closes.
// Activating a line runs the dialog modally, and its buttons step a FileInfoModel from file to
// file.
QRect qtRect(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

} // namespace

int EntryListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, and a line has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_model.entries().size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Only the colour marks a damaged line here; its text comes from shownText like that of the
    // others.
    if (role == Qt::ForegroundRole && m_model.damaged(index.row())) return QColor(Qt::darkRed);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    return QString::fromStdString(m_model.shownText(index.row()));
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    // The base flags keep a line selectable; dragging is added for real lines only, not for the
    // empty area.
    return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

QStringList EntryListModel::mimeTypes() const {
    return {"text/plain"};
}

QMimeData* EntryListModel::mimeData(const QModelIndexList& indexes) const {
    return plainTextDrag(toQt(m_model.dragText(draggedRows(indexes))));
}

// Returns null when the model finds nothing valid to show. A valid model may still carry a
// message, which is shown before the window is built. The caller gets the window unshown.
DiskWindow* DiskWindow::open(BoxWindow& owner, const std::string& title, UserInterfacePort& port) {
    const FrameModel& frame = owner.document().frame();
    DiskWindowModel model(owner.document().box(), title, frame);
    if (!model.valid()) return nullptr;
    if (model.message()) port.messageBox(*model.message());
    auto* w = new DiskWindow(std::move(model), frame, port, owner.window());
    w->m_owner = &owner;
    // The frame's keys for its box reach the frame from here too, for this disk's box.
    if (auto* frameWindow = qobject_cast<FrameWindow*>(owner.window()))
        for (const Accelerator& a : diskWindowAccelerators()) {
            auto* key = new QShortcut(keySequenceOf(a), w);
            // The key works wherever the focus is within this window, and not in other windows.
            key->setContext(Qt::WindowShortcut);
            connect(key, &QShortcut::activated, w, [w, frameWindow, id = a.command] {
                // The owner and the disk are looked up when the key is pressed, not when it is
                // bound, so the key does nothing once either is gone.
                if (w->m_owner && w->disk())
                    frameWindow->commandForDisk(*w->m_owner, *w->disk(), id);
            });
        }
    return w;
}

// The list model is built on the m_model member, not on the parameter, which has been moved from
// by then. Both must therefore refer to the member for as long as the window lives.
DiskWindow::DiskWindow(DiskWindowModel model, const FrameModel& frame, UserInterfacePort& port,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_model(std::move(model)), m_frame(frame), m_port(port), m_entries(m_model, this) {
    setObjectName("TPopWindow");
    keepOnScreen(*this);
    // The window deletes itself once closed, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(toQt(m_model.caption()));
    setWindowIcon(QIcon(":/pictures/Disk"));
    const QRect placed = qtRect(DiskWindowModel::windowRect());
    // The child widgets sit at absolute positions without a layout, so the size must not change.
    setFixedSize(placed.size());
    move(placed.topLeft());

    // The texts over the picture, each a label of its own so that a screen reader reads
    // what the picture shows.
    QPalette textPalette = palette();
    // Labels that fill their background use the Window colour, which here is derived from the
    // background picture so that the texts blend with it.
    textPalette.setColor(QPalette::Window,
                         qtColour(DiskWindowModel::textBackground(frame.backgroundPicture())));
    for (const PlacedText& t : m_model.texts(frame.system().dateOrder)) {
        auto* label = new QLabel(toQt(t.text), this);
        label->setAutoFillBackground(true);
        label->setPalette(textPalette);
        label->move(t.at.x, t.at.y);
        label->adjustSize();
        m_texts.push_back(label);
    }
    // The names go by position: the model must return at least two texts, with the title first and
    // the free space second.
    m_texts[0]->setObjectName("diskTitle");
    m_texts[1]->setObjectName("freeSpace");

    m_icon = new IconButton(diskwinid::IconButton, this);
    m_icon->setGeometry(qtRect(DiskWindowModel::iconRect()));
    connect(m_icon, &QAbstractButton::clicked, this, &DiskWindow::chooseIcon);
    showIcon();

    // Text given here or through setText counts as unmodified, which closeEvent relies on to tell
    // whether the user edited the comment.
    m_comment = new QLineEdit(toQt(m_model.comment()), this);
    m_comment->setProperty("controlId", diskwinid::Comment);
    m_comment->setAccessibleName("Disk comment");
    m_comment->setMaxLength(static_cast<int>(CommentText::maxChars));
    m_comment->setGeometry(qtRect(m_model.commentRect()));

    m_list = new QListView(this);
    m_list->setObjectName("fileList");
    m_list->setProperty("controlId", diskwinid::FileList);
    m_list->setAccessibleName("Files");
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(&m_entries);
    dragRowsOut(m_list);
    m_list->setGeometry(qtRect(m_model.fileListRect()));
    // A double-click and Enter both activate a line; a double-click also reports itself as
    // such, so only the activation opens the dialog.
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& index) { openFileInfo(index.row()); });
    // The list shows its first lines with nothing selected.
    m_list->scrollToTop();
    m_list->clearSelection();
    // The code page the disk's names are read in, under the list.
    m_codePage = new QComboBox(this);
    m_codePage->setObjectName("codePage");
    m_codePage->setAccessibleName("Code page");
    m_codePage->setToolTip("The code page the disk's names and comments are read in");
    for (const std::string& line : DiskWindowModel::codePageChoices())
        m_codePage->addItem(QString::fromStdString(line));
    m_codePage->setCurrentIndex(m_model.codePageChoice());
    {
        const QRect list = qtRect(m_model.fileListRect());
        // The box fills the strip under the list with a gap of two pixels above and below. With
        // the list's bottom at 299 and a window 330 high, it starts at 301 and is 330 - 299 - 4 =
        // 27 high, ending at 327.
        m_codePage->setGeometry(list.left(), list.bottom() + 2, list.width(),
                                height() - list.bottom() - 4);
        // Its label names it to a screen reader too (Qt reads a closed list by its value).
        auto* label = new QLabel("Code &page:", this);
        label->setBuddy(m_codePage);
        label->setAutoFillBackground(true);
        label->setPalette(textPalette);
        label->adjustSize();
        label->move(8, m_codePage->geometry().center().y() - label->height() / 2);
    }
    // The activated signal comes only from a choice by the user, so setting the current index
    // above does not run this. The index is used directly in knownCodePages, so the lines of
    // codePageChoices must stand in the same order.
    connect(m_codePage, &QComboBox::activated, this, [this](int index) {
        const auto pages = knownCodePages();
        if (index < 0 || index >= static_cast<int>(pages.size())) return;
        std::optional<MessageRequest> problem =
            m_model.chooseCodePage(pages[static_cast<std::size_t>(index)]);
        // The names may all read differently now, so the view is made to fetch every line again;
        // this also drops its selection. It is done before the message box, so that the list
        // behind the message is already up to date.
        m_entries.beginResetModel();
        m_entries.endResetModel();
        if (problem) m_port.messageBox(*problem);
    });
    setTabOrder(m_icon, m_comment);
    setTabOrder(m_comment, m_list);
    setTabOrder(m_list, m_codePage);
    closeOnEscape(*this);
}

// Draws the background stretched to the model's rectangle, beneath the child widgets. Without a
// valid picture the window keeps its plain background.
void DiskWindow::paintEvent(QPaintEvent*) {
    const Bitmap& picture = m_frame.backgroundPicture();
    if (!picture.valid()) return;
    QPainter painter(this);
    QtSurface surface(painter, size());
    surface.stretchBitmap(picture, DiskWindowModel::pictureRect());
}

void DiskWindow::showIcon() {
    m_icon->setPicture(iconButtonPicture(m_model.disk()->iconFile.view(), m_frame.home()));
}

void DiskWindow::chooseIcon() {
    auto chosen = m_port.chooseFile(m_model.iconRequest());
    if (!chosen) return;
    // The model takes the new file first, since showIcon reads the icon back from it. Cancelling
    // the file choice changes nothing.
    m_model.setIconFile(*chosen);
    showIcon();
}

void DiskWindow::selectEntry(int entryIndex) {
    // An entry's index in the disk and its row in the list can differ, so the model translates. A
    // negative row means the entry has no line, and the selection stays as it is.
    int row = m_model.rowOfEntry(entryIndex);
    if (row < 0) return;
    QModelIndex index = m_entries.index(row);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void DiskWindow::openFileInfo(int row) {
    // The dialog's exec runs an event loop in which the list could be activated again; the flag
    // keeps a second dialog from opening on top of the first.
    if (row < 0 || m_fileInfoOpen) return;
    // The file is found by the name taken from the line's text; a line that yields no name opens
    // nothing.
    auto name = DiskWindowModel::fileInfoName(m_model.lineText(row));
    if (!name) return;
    FileInfoModel info(*m_model.disk(), *name, m_frame.system().dateOrder, m_model.damage(),
                       m_model.codePage());
    if (!info.valid()) return;
    // The dialog keeps a reference to info, which is declared earlier and so outlives it.
    FileInfoDialog dialog(info, this);
    m_fileInfoOpen = true;
    if (m_onFileInfoShown)
        QTimer::singleShot(0, &dialog, [this, &dialog] { m_onFileInfoShown(dialog); });
    dialog.exec();
    m_fileInfoOpen = false;
}

void DiskWindow::closeEvent(QCloseEvent* event) {
    // Closed once, whether by the user or by the command that replaces or removes the disk.
    if (!m_closed) {
        // The comment is handed over only here, along with whether the user edited it.
        m_model.close(fromQt(m_comment->text()), m_comment->isModified());
        m_closed = true;
    }
    QWidget::closeEvent(event);
}

FileInfoDialog::FileInfoDialog(FileInfoModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName("FileInfo");
    setWindowTitle("File Information");
    auto* grid = new QGridLayout(this);
    struct Row {
        int id;
        const char* label;
    } rows[] = {{fileinfoid::Name, "&Name:"},      {fileinfoid::Subdirectory, "Su&bdirectory:"},
                {fileinfoid::Date, "&Date:"},      {fileinfoid::Time, "&Time:"},
                {fileinfoid::Size, "&Size:"},      {fileinfoid::Damage, "Da&mage:"},
                {fileinfoid::Comment, "&Comment:"}};
    int line = 0;
    for (const Row& r : rows) {
        // The damage row is left out entirely when the model has none to show; line advances only
        // for rows really added, so the grid has no gap.
        if (r.id == fileinfoid::Damage && !m_model.showsDamage()) continue;
        auto* field = new QLineEdit(this);
        field->setProperty("controlId", r.id);
        auto* label = new QLabel(r.label, this);
        label->setBuddy(field);
        grid->addWidget(label, line, 0);
        grid->addWidget(field, line, 1);
        ++line;
        if (r.id == fileinfoid::Comment) {
            field->setMaxLength(static_cast<int>(CommentText::maxChars));
            // The textEdited signal reports only the user's typing, so the setText in showEntry
            // does not write a comment back to the model while moving between files.
            connect(field, &QLineEdit::textEdited, this,
                    [this](const QString& text) { m_model.editComment(text.toStdString()); });
        } else {
            field->setReadOnly(true);
            // Tab passes over the read-only fields, yet a click still allows their text to be
            // selected and copied.
            field->setFocusPolicy(Qt::ClickFocus);
        }
        m_fields.emplace_back(r.id, field);
    }
    field(fileinfoid::Comment)
        ->setMinimumWidth(field(fileinfoid::Comment)->fontMetrics().averageCharWidth() * 42);

    auto* buttons = new QHBoxLayout;
    auto* previous = new QPushButton("<<<", this);
    auto* next = new QPushButton(">>>", this);
    auto* ok = new QPushButton("OK", this);
    previous->setProperty("controlId", fileinfoid::Previous);
    previous->setAccessibleName("Previous file");
    next->setProperty("controlId", fileinfoid::Next);
    next->setAccessibleName("Next file");
    ok->setProperty("controlId", fileinfoid::Ok);
    ok->setDefault(true);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(ok);
    // By now line is the number of rows added, 7 with the damage row and 6 without, so the buttons
    // land just below the last field and span both columns.
    grid->addLayout(buttons, line, 0, 1, 2);
    connect(previous, &QPushButton::clicked, this, [this] { step(m_model.previous()); });
    connect(next, &QPushButton::clicked, this, [this] { step(m_model.next()); });
    // Only this button calls the model's ok before closing; closing the dialog with Escape does
    // not.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_model.ok();
        accept();
    });
    showEntry();
    field(fileinfoid::Comment)->setFocus();
    // Comes last, when the rows, buttons and caption that decide the size are in place.
    fixDialogSize(*this);
}

// Gives null for a row that was not built, which can only be the damage row among the ids listed
// in the constructor. The other rows are always there, so callers use them without a check.
QLineEdit* FileInfoDialog::field(int id) const {
    for (const auto& [fieldId, edit] : m_fields)
        if (fieldId == id) return edit;
    return nullptr;
}

void FileInfoDialog::showEntry() {
    FileInfoFields f = m_model.fields();
    field(fileinfoid::Comment)->setText(QString::fromStdString(f.comment));
    field(fileinfoid::Name)->setText(QString::fromStdString(f.name));
    field(fileinfoid::Subdirectory)->setText(QString::fromStdString(f.subdirectory));
    field(fileinfoid::Date)->setText(QString::fromStdString(f.date));
    field(fileinfoid::Time)->setText(QString::fromStdString(f.time));
    field(fileinfoid::Size)->setText(QString::fromStdString(f.size));
    if (QLineEdit* damage = field(fileinfoid::Damage)) {
        damage->setText(QString::fromStdString(f.damage));
        damage->setToolTip(QString::fromStdString(f.damage));
        QPalette colours = damage->palette();
        // The same field serves one file after another, so the normal colour must be put back when
        // the next file has no damage.
        colours.setColor(QPalette::Text,
                         f.damage.empty() ? palette().color(QPalette::Text) : QColor(Qt::darkRed));
        damage->setPalette(colours);
        // Setting the text leaves the cursor at its end, which would scroll a long description out
        // of view; this shows its beginning, and the tool tip holds it whole.
        damage->setCursorPosition(0);
    }
}

// The model has already moved when this runs. Its result says whether to close the dialog, as
// accepted, or to show the entry it now stands on.
void FileInfoDialog::step(FileInfoModel::Step result) {
    if (result == FileInfoModel::Step::Closes) {
        accept();
        return;
    }
    showEntry();
}

} // namespace floppex
