// The user-interface port: every message box and modal question of the system goes
// through it, so that command logic runs headless with a scripted port in the tests.
#pragma once

#include "platform/message.h"
#include "platform/printdevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// The one-line text input dialog: the field starts with initial and takes at most
/// size - 1 characters.
struct TextInputRequest {
    std::string caption;
    std::string prompt;
    std::string initial;
    std::size_t size = 21;
    /// The text comes back in UTF-8, whatever it holds (else in Windows-1252, as the box
    /// keeps it).
    bool utf8 = false;
};

enum class FileKind { Report, BoxOpen, Icon, BoxSave, Csv, Dat };

/// The file dialog: "Open File" (open) or "Save File As" (save), with the filter and
/// default extension of its kind, starting at path's directory with path's file name.
struct FileDialogRequest {
    FileKind kind = FileKind::BoxOpen;
    std::string path;
};

/// The Add Disk dialog (AddDiskDialog): the proposed title, the three settings and the
/// names in the drive's root directory.
struct AddDiskRequest {
    std::string title;
    bool autoInc = true;
    bool writeToDisk = false;
    bool archCat = true;
    std::vector<std::string> rootEntries;
};
struct AddDiskAnswer {
    std::string title; // at most 20 characters are taken
    bool autoInc = true;
    bool writeToDisk = false;
    bool archCat = true;
};

/// The Free Space dialog (Free_Dialog): a line a disk, its title and free space separated by
/// a TAB, largest first.
struct FreeSpaceRequest {
    std::vector<std::string> lines;
};

/// The Report dialog ("Report"): the checked button of each group, the type of report
/// (101 to 105) and the destination (106 to 108).
struct ReportDialogChoice {
    int typeButton = 101;
    int destinationButton = 106;
    friend bool operator==(const ReportDialogChoice&, const ReportDialogChoice&) = default;
};

/// Colours as the profile files keep them: 0x00BBGGRR.
using ColourRef = std::uint32_t;

/// The flags of a FontRequest.
namespace fontflag {
/// Offers the fonts of the printer.
inline constexpr unsigned PrinterFonts = 0x2;
/// Shows a Help button.
inline constexpr unsigned ShowHelp = 0x4;
/// Starts from the request's font.
inline constexpr unsigned InitFromFont = 0x40;
/// Offers strike-out, underline and colour.
inline constexpr unsigned Effects = 0x100;
} // namespace fontflag

/// The font dialog: fontflag bits as the callers pass them; the font it starts with.
struct FontRequest {
    unsigned flags = 0;
    std::string faceName;
    int pointTenths = 100;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    ColourRef colour = 0;
    /// The help context of the Help button that ShowHelp shows.
    int helpContext = 0;
};
struct FontAnswer {
    std::string faceName;
    int pointTenths = 100; // the chosen size in tenths of a point
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    ColourRef colour = 0;
};

namespace colourflag {
inline constexpr unsigned ShowHelp = 0x8;
} // namespace colourflag

/// The colour dialog: starts with colour; the 16 custom colours are read and written.
struct ColourRequest {
    unsigned flags = 0;
    ColourRef colour = 0;
    std::array<ColourRef, 16> custom{};
    /// The help context of the Help button that ShowHelp shows.
    int helpContext = 0;
};
struct ColourAnswer {
    ColourRef colour = 0;
    std::array<ColourRef, 16> custom{};
};

/// The print dialog (setup = true: Print Setup).
struct PrintRequest {
    unsigned flags = 0;
    bool setup = false;
};

/// Add Images: the folder dialog, with whether subfolders count and where titles come from.
struct ImageFolderRequest {
    /// The folder to start in (a host path, UTF-8); empty: the user's home folder.
    std::string folder;
    bool recursive = true;
    bool titlesFromLabels = false;
};
using ImageFolderAnswer = ImageFolderRequest;

/// A dialog that shows how far a long piece of work has come, with a Cancel button.
struct ProgressRequest {
    std::string caption;
    std::string text;
    int total = 0;
};
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    /// Shows done of total and the item worked on (a host path, UTF-8); false once the user
    /// has cancelled.
    virtual bool step(int done, int total, std::string_view current) = 0;
};

/// What an update changed, after Manual and Auto Update: a line of counts and a row a
/// change (what happened, folder, name, and the sizes and dates or the comment).
struct ChangeListRequest {
    std::string caption;
    std::string summary;
    struct Row {
        std::string change, folder, name, detail;
    };
    std::vector<Row> rows;
    /// The rows as floppex-cli update --changes prints them, for the clipboard.
    std::string copyText;
};

/// The results of Verify Dumps: a row a disk read from an image, the sets of several disks,
/// and the titles the DATs offer, each with a check box the user may tick. UTF-8 texts.
struct VerifyResultsRequest {
    std::string caption;
    std::string summary;
    struct Row {
        std::string title, result, datEntry, note;
    };
    std::vector<Row> rows;
    std::vector<std::string> sets;
    struct Offer {
        std::string title, offered;
    };
    std::vector<Offer> offers;
};

class UserInterfacePort {
public:
    virtual ~UserInterfacePort() = default;
    /// Shows a modal message box and returns the button the user chose.
    virtual Answer messageBox(const MessageRequest& request) = 0;
    /// The text input dialog: the text on OK, std::nullopt on Cancel.
    virtual std::optional<std::string> inputText(const TextInputRequest&) { return std::nullopt; }
    /// The file dialog: the chosen full path, or std::nullopt when cancelled.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest&) { return std::nullopt; }

    /// The Add Disk dialog: the answer on OK, std::nullopt on Cancel.
    virtual std::optional<AddDiskAnswer> addDiskDialog(const AddDiskRequest&) {
        return std::nullopt;
    }
    /// The Report dialog: the buttons checked on OK, std::nullopt on Cancel.
    virtual std::optional<ReportDialogChoice> reportDialog(const ReportDialogChoice&) {
        return std::nullopt;
    }
    /// The Free Space dialog, until the user closes it with OK.
    virtual void freeSpaceDialog(const FreeSpaceRequest&) {}
    /// The font dialog: the chosen font on OK, std::nullopt on Cancel.
    virtual std::optional<FontAnswer> chooseFont(const FontRequest&) { return std::nullopt; }
    /// The colour dialog: the chosen colour on OK; Cancel leaves the caller's colour.
    virtual std::optional<ColourAnswer> chooseColour(const ColourRequest&) { return std::nullopt; }
    /// The print dialog: the device of the printer chosen (a real printer, or the file the
    /// dialog prints to), nullptr when cancelled. The dialog starts with the printer and
    /// settings chosen last in this run.
    virtual std::shared_ptr<PrintDevice> choosePrinter(const PrintRequest&) { return nullptr; }
    /// The folder dialog of Add Images: the folder and choices on OK, std::nullopt on Cancel.
    virtual std::optional<ImageFolderAnswer> chooseImageFolder(const ImageFolderRequest&) {
        return std::nullopt;
    }
    /// Opens a progress dialog that stays open while the object lives; nullptr shows none
    /// (and the work cannot be cancelled).
    virtual std::unique_ptr<ProgressDialog> openProgress(const ProgressRequest&) { return nullptr; }
    /// The list of what an update changed, until the user closes it.
    virtual void changeListDialog(const ChangeListRequest&) {}
    /// The file dialog choosing one or more existing files: their full paths, or
    /// std::nullopt when cancelled.
    virtual std::optional<std::vector<std::string>> chooseFiles(const FileDialogRequest&) {
        return std::nullopt;
    }
    /// The results of Verify Dumps, until the user closes them: the offers ticked (indices
    /// into request.offers) when closed with OK, none otherwise.
    virtual std::vector<int> verifyResultsDialog(const VerifyResultsRequest&) { return {}; }

    Answer message(std::string text, std::string caption, Buttons buttons = Buttons::Ok,
                   Icon icon = Icon::None, Owner owner = Owner::Window) {
        return messageBox({std::move(text), std::move(caption), buttons, icon, owner});
    }
};

} // namespace floppex
