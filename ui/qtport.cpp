// The port's Qt dialogs. Each exec() is short and keeps no widget pointer past it.
#include "ui/qtport.h"

#include "render/qtcharset.h"
#include "render/qtsurface.h"

#include "platform/charset.h"
#include "platform/filedialogs.h"
#include "render/printqueues.h"
#include "render/qtprinterdevice.h"
#include "ui/adddiskdialog.h"
#include "ui/changelistdialog.h"
#include "ui/dialogbuttons.h"
#include "ui/freespacedialog.h"
#include "ui/reportdialog.h"
#include "ui/shelfdialogs.h"
#include "ui/verifyresultsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace floppex {

// Answers each request of the program by running a Qt dialog and turning its outcome into a plain
// value. Most methods follow one path: the request's fields fill a dialog whose parent comes from
// owner(), exec() blocks until the user is done, and the answer is read while the dialog still
// exists; cancelling gives an empty result. openProgress() is the exception, handing its dialog to
// the caller. Between calls the port keeps the frame, the help callback, the settings of the last
// confirmed printer and two test hooks that replace the user at the print and font dialogs.
QWidget* QtPort::owner(Owner o) const {
    if (o == Owner::None) return nullptr;
    // With no active window, as when another program has the focus, this falls through to the
    // frame.
    if (o == Owner::Window)
        if (QWidget* active = QApplication::activeWindow()) return active;
    // The QPointer turns null when the frame is destroyed, so a late dialog gets no parent instead
    // of a dangling one.
    return m_frame.data();
}

Answer QtPort::messageBox(const MessageRequest& r) {
    QMessageBox box(owner(r.owner));
    box.setWindowTitle(toQt(r.caption));
    box.setText(toQt(r.text));
    if (!r.details.empty()) box.setDetailedText(toQt(r.details));
    switch (r.icon) {
    case Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (r.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // button() returns null for a button outside the chosen set, so a label given with an Ok box
    // is simply ignored.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes); yes && !r.yesLabel.empty())
        yes->setText(toQt(r.yesLabel));
    if (QAbstractButton* no = box.button(QMessageBox::No); no && !r.noLabel.empty())
        no->setText(toQt(r.noLabel));
    // Closing the box with Escape or its close button counts as the "no" of its set.
    if (r.buttons == Buttons::YesNo) box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Reached by Cancel and by closing the box. A box with only Ok has nothing to refuse, so every
    // way out of it counts as Ok.
    default:
        return r.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<std::string> QtPort::inputText(const TextInputRequest& r) {
    QDialog dlg(owner(Owner::Window));
    dlg.setWindowTitle(toQt(r.caption));
    auto* layout = new QVBoxLayout(&dlg);
    auto* prompt = new QLabel(toQt(r.prompt), &dlg);
    prompt->setProperty("controlId", 100);
    auto* edit = new QLineEdit(toQt(r.initial), &dlg);
    edit->setProperty("controlId", 101);
    // A dialog without a caption (Search For File) is named by its prompt, a field without a
    // prompt (Label Name) by the caption.
    dlg.setAccessibleName(toQt(r.caption.empty() ? r.prompt : r.caption));
    edit->setAccessibleName(toQt(r.prompt.empty() ? r.caption : r.prompt));
    prompt->setBuddy(edit);
    // The limit is one less than size, like a buffer that keeps room for a terminator: size 13
    // allows 12 characters, while 0 and 1 allow none.
    edit->setMaxLength(r.size > 1 ? static_cast<int>(r.size - 1) : 0);
    // Selecting comes after setMaxLength(), which cuts an initial text that is too long and drops
    // the selection when it does.
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setProperty("controlId", 1);
    buttons->button(QDialogButtonBox::Cancel)->setProperty("controlId", 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    fixDialogSize(dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // An empty text that was confirmed comes back as an empty string, distinct from the nullopt of
    // a cancelled dialog.
    return r.utf8 ? edit->text().toStdString() : fromQt(edit->text());
}

void fitFileDialogColumns(QFileDialog& dialog) {
    // The detail view's size, type and date columns take the room their texts need ("12.4
    // MiB" whole); the name column has the rest, and the dialog room enough for all four.
    dialog.setViewMode(QFileDialog::Detail);
    // Each dimension takes the larger value: a hint of 600 x 500 becomes 760 x 500.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    // "treeView" is the object name inside Qt's own widget dialog. A native dialog has no such
    // child, so callers set DontUseNativeDialog first; if the view is not found, the columns keep
    // Qt's widths.
    if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = view->header();
        // Otherwise the last column would stretch too and share the spare room meant for the name
        // column.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

namespace {

// A file dialog's filters as Qt shows them: "Storage Boxes (*.box)".
QStringList nameFilters(const FileDialogSetup& setup) {
    QStringList filters;
    // Qt reads the patterns from the parentheses at the end of each string, so they must be there
    // for the filter to work.
    for (const auto& [description, pattern] : setup.filters)
        filters << QString::fromStdString(description) + " (" + QString::fromStdString(pattern) +
                       ")";
    return filters;
}

} // namespace

// The request's path is split so that its directory opens the dialog and its file name is
// preselected; the title, filters and mode come from the setup of the request's kind.
std::optional<std::string> QtPort::chooseFile(const FileDialogRequest& r) {
    FileDialogSetup setup = fileDialogSetup(r.kind);
    SplitPath start = splitDialogPath(r.path);
    QFileDialog dlg(owner(Owner::Window), QString::fromStdString(setup.title),
                    QString::fromStdString(start.directory));
    dlg.setNameFilters(nameFilters(setup));
    // Qt adds this when the typed name has no suffix: with "box", "games" becomes "games.box".
    dlg.setDefaultSuffix(QString::fromStdString(setup.defaultExtension));
    dlg.setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!setup.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!start.fileName.empty()) dlg.selectFile(QString::fromStdString(start.fileName));
    fitFileDialogColumns(dlg);
    // The check for an empty list protects the first() below.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // Host paths are kept whole: a path cut to fit a field would name another file.
    return dlg.selectedFiles().first().toStdString();
}

// The variant of chooseFile() for opening several existing files. It uses only the title and
// filters of the setup, and only the directory of the path: no file is preselected.
std::optional<std::vector<std::string>> QtPort::chooseFiles(const FileDialogRequest& r) {
    FileDialogSetup setup = fileDialogSetup(r.kind);
    SplitPath start = splitDialogPath(r.path);
    QFileDialog dlg(owner(Owner::Window), QString::fromStdString(setup.title),
                    QString::fromStdString(start.directory));
    dlg.setNameFilters(nameFilters(setup));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    fitFileDialogColumns(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : dlg.selectedFiles())
        paths.push_back(path.toStdString());
    return paths;
}

// Cancelling returns an empty list, so the caller cannot tell it from accepting with nothing
// taken.
std::vector<int> QtPort::verifyResultsDialog(const VerifyResultsRequest& r) {
    VerifyResultsDialog dlg(r, owner(Owner::Window));
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.taken();
}

std::optional<AddDiskAnswer> QtPort::addDiskDialog(const AddDiskRequest& r) {
    AddDiskDialog dlg(r, owner(Owner::Window));
    dlg.setHelp(m_help);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.answer();
}

std::optional<ReportDialogChoice> QtPort::reportDialog(const ReportDialogChoice& r) {
    ReportDialog dlg(r, owner(Owner::Window));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.choice();
}

void QtPort::freeSpaceDialog(const FreeSpaceRequest& r) {
    // The temporary lives to the end of the full expression, and so through the whole of exec().
    FreeSpaceDialog(r, owner(Owner::Window)).exec();
}

std::optional<ImageFolderAnswer> QtPort::chooseImageFolder(const ImageFolderRequest& r) {
    // This exec() returns the optional answer itself, not a dialog code, so there is no Accepted
    // check here.
    return ImageFolderDialog(r, owner(Owner::Window)).exec();
}

// Nothing is run here: the caller owns the dialog and ends it by releasing the pointer. Its parent
// is the window active at this moment.
std::unique_ptr<ProgressDialog> QtPort::openProgress(const ProgressRequest& r) {
    return std::make_unique<QtProgressDialog>(r, owner(Owner::Window));
}

void QtPort::changeListDialog(const ChangeListRequest& r) {
    ChangeListDialog(r, owner(Owner::Window)).exec();
}

// Works only on a dialog built from Qt widgets, whose button box can be found as a child; without
// one the dialog is left as it is. The font and colour dialogs therefore turn the native version
// off before calling this.
void QtPort::addHelpButton(QDialog& dialog, int context) const {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!buttons) return;
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setProperty("controlId", 1038);
    // The dialog is the connection's context, so the connection ends with it. m_help is looked up
    // at the click, and without a callback the button does nothing.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [this, context] {
        if (m_help) m_help(context);
    });
}

QString dialogFamilyFor(const std::string& faceName) {
    return toQt(familyForFace(faceName, 0));
}

std::string faceNameFromDialog(const std::string& faceName, const QString& chosenFamily) {
    // The records name fonts as they always have ("Tms Rmn", "Courier"); a size or style
    // chosen on the family they are drawn with keeps that name.
    if (chosenFamily.compare(dialogFamilyFor(faceName), Qt::CaseInsensitive) == 0) return faceName;
    return fromQt(chosenFamily);
}

std::optional<FontAnswer> QtPort::chooseFont(const FontRequest& r) {
    // The dialog starts on the family the face is drawn with, so that its lists, its
    // sample and its style show the current font.
    QFont font(dialogFamilyFor(r.faceName));
    // Sizes travel in tenths of a point: 125 is 12.5 points.
    font.setPointSizeF(r.pointTenths / 10.0);
    // QFont accepts weights from 1 to 1000, so a weight of 0 becomes 1.
    font.setWeight(static_cast<QFont::Weight>(qBound(1, r.weight, 1000)));
    font.setItalic(r.italic);
    font.setUnderline(r.underline);
    font.setStrikeOut(r.strikeOut);
    QFontDialog dlg(font, owner(Owner::Window));
    dlg.setWindowTitle("Font");
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    // Without the effects flag the dialog offers no strike-out, underline or colour.
    if (!(r.flags & fontflag::Effects)) {
        // Qt has no option for leaving the effects out, so their check boxes are hidden, then the
        // group boxes around them, which would otherwise stay as empty frames.
        for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
            box->hide();
        for (QGroupBox* group : dlg.findChildren<QGroupBox*>())
            if (!group->findChildren<QCheckBox*>().isEmpty()) group->hide();
    }
    if (r.flags & fontflag::ShowHelp) addHelpButton(dlg, r.helpContext);
    dlg.setCurrentFont(font);
    // The test hook replaces only exec(); the answer is read by the same code below in both cases.
    if (m_fontFor) {
        dlg.show();
        if (!m_fontFor(dlg)) return std::nullopt;
    } else if (dlg.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    QFont f = dlg.currentFont();
    FontAnswer a;
    a.faceName = faceNameFromDialog(r.faceName, f.family());
    // Rounded instead of cut, because a product just below a whole number would lose a tenth.
    a.pointTenths = static_cast<int>(std::lround(f.pointSizeF() * 10));
    a.weight = f.weight();
    a.italic = f.italic();
    // With the effects hidden the user had no say in them, so the request's own values go back.
    a.underline = (r.flags & fontflag::Effects) ? f.underline() : r.underline;
    a.strikeOut = (r.flags & fontflag::Effects) ? f.strikeOut() : r.strikeOut;
    // The dialog offers no colour choice, so the request's colour is returned unchanged.
    a.colour = r.colour;
    return a;
}

namespace {
// Red is in the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128, blue 0.
QColor fromRef(ColourRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
// The inverse of fromRef(); alpha is dropped.
ColourRef toRef(const QColor& c) {
    return static_cast<ColourRef>(c.red()) | static_cast<ColourRef>(c.green()) << 8 |
           static_cast<ColourRef>(c.blue()) << 16;
}
} // namespace

std::optional<ColourAnswer> QtPort::chooseColour(const ColourRequest& r) {
    // Qt keeps the custom colours in one static set for the whole application. They are loaded
    // before the dialog is built, so that it shows this request's colours and not those of an
    // earlier call.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, fromRef(r.custom[static_cast<std::size_t>(i)]));
    QColorDialog dlg(fromRef(r.colour), owner(Owner::Window));
    dlg.setWindowTitle("Color");
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (r.flags & colourflag::ShowHelp) addHelpButton(dlg, r.helpContext);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    ColourAnswer a;
    // selectedColor() is set when the dialog is accepted, so it is read only after that check.
    a.colour = toRef(dlg.selectedColor());
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        a.custom[static_cast<std::size_t>(i)] = toRef(QColorDialog::customColor(i));
    return a;
}

namespace {

// What the print dialog chose, carried from one job's printer to the next.
void takeSettings(QPrinter& to, const QPrinter& from) {
    // The printer name and output file come first because they decide the kind of output; the
    // layout and the rest are then applied to that. The page range is not carried over, so a new
    // job does not inherit the last one's.
    to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
}

} // namespace

QtPort::QtPort(QWidget* frame) : m_frame(frame) {}
// Defined here, where QPrinter is a complete type: the header only declares it, and the unique_ptr
// member needs the full type to delete it.
QtPort::~QtPort() = default;

// Each call makes a new QPrinter, since the returned device takes it over. What must last until
// the next job is copied into m_lastPrinter, which is never printed on here.
std::shared_ptr<PrintDevice> QtPort::choosePrinter(const PrintRequest& r) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_lastPrinter) {
        takeSettings(*printer, *m_lastPrinter);
    } else if (printer->printerName().isEmpty()) {
        // No print queue whose paper Qt took: the system's, as floppex-cli prints on it.
        printer->setPageSize(
            QPageSize(systemPaperSize() == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4));
    }
    if (m_chooseFor) {
        // A test stands in for the user at the dialog.
        if (!m_chooseFor(*printer)) return nullptr;
    } else {
        QPrintDialog dlg(printer.get(), owner(Owner::Window));
        dlg.setWindowTitle(r.setup ? "Print Setup" : "Print");
        if (dlg.exec() != QDialog::Accepted) return nullptr;
    }
    // Reached only after confirmation, so a cancelled dialog leaves the remembered settings alone.
    if (!m_lastPrinter) m_lastPrinter = std::make_unique<QPrinter>();
    // Must come before the return, where the move leaves printer empty.
    takeSettings(*m_lastPrinter, *printer);
    return std::make_shared<PrinterPrintDevice>(std::move(printer));
}

} // namespace floppex
