// The disk window (TPopWindow) without its widget: the disk it shows, the order of its file
// list, where its parts stand, the texts over its background picture, the comment kept on
// close and the icon change; and the File Information dialog (FileInfo) over one entry
// of the disk, with its comment rules and its stepping through the FileList.
#pragma once

#include "catalogue/records.h"
#include "listings/rows.h"
#include "platform/message.h"
#include "platform/surface.h"
#include "platform/systemsettings.h"
#include "platform/uiport.h"
#include "shell/framemodel.h"
#include "shell/settings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

namespace diskwinid {
inline constexpr int Comment = 99;
inline constexpr int FileList = 102;
inline constexpr int IconButton = 201;
} // namespace diskwinid

namespace fileinfoid {
inline constexpr int Ok = 1;
inline constexpr int Comment = 103;
inline constexpr int Time = 105;
inline constexpr int Name = 106;
inline constexpr int Size = 108;
inline constexpr int Subdirectory = 114;
inline constexpr int Date = 115;
inline constexpr int Damage = 116;
inline constexpr int Previous = 206;
inline constexpr int Next = 207;
} // namespace fileinfoid

inline constexpr const char* kExpandFailedText = "Failed to Expand TCollection";
/// A file-list line longer than this is no file name and opens no dialog.
inline constexpr std::size_t kFileListNameChars = 12;

/// The Free Space dialog's lines for a box: every disk, largest free space first.
FreeSpaceRequest freeSpaceRequest(const StorageBox& box);

/// The entry order of a disk window: indices into the disk's FileList. Sort order Disk keeps
/// FileList order; Name orders by name, Extension by extension and then name, letter case
/// aside; entries with equal keys stand in reverse FileList order. The probe is asked once
/// for the list's bytes; a refusal gives no list and "Failed to Expand TCollection".
struct EntryOrder {
    std::vector<int> entries;
    std::optional<MessageRequest> message;
};
EntryOrder entryOrder(const DiskRecord& disk, SortOrder order, const RowMemoryProbe& probe = {});

/// The text a file dragged out of a disk window or the search results carries: the disk's
/// title where DOS has the drive letter, then the file's path on the disk:
/// "Games 3:\GAMES\Doom.exe"; a member of an archive through its archive:
/// "Games 3:\GAMES\PACK.ZIP\Readme.txt".
std::string draggedFileText(const DiskRecord& disk, int entryIndex);

/// A text the disk window draws over its picture, with its top-left corner.
struct PlacedText {
    Point at;
    std::string text;
    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

class DiskWindowModel {
public:
    /// The first disk of box whose title equals title exactly; none (and no window) when no
    /// disk has it.
    DiskWindowModel(StorageBox& box, std::string_view title, const FrameModel& frame,
                    const RowMemoryProbe& probe = {});

    bool valid() const { return m_disk != nullptr; }
    DiskRecord* disk() const { return m_disk; }
    const std::string& caption() const { return m_caption; }
    /// The message building the file list gave, shown before the window.
    const std::optional<MessageRequest>& message() const { return m_message; }

    /// The file list in entry order: FileList indices, and the names its lines show.
    const std::vector<int>& entries() const { return m_entries; }
    std::string_view lineText(int row) const;
    /// The line as the list shows it, in UTF-8: the name read in the disk's code page, and
    /// "(damaged)" after an entry the image's damage hits.
    std::string shownText(int row) const;
    bool damaged(int row) const;
    /// The damage map the image of the disk gave (empty when none is known).
    const std::vector<DiskDamage>& damage() const { return m_damage; }
    /// The disk's code page (its own, else the profile's).
    int codePage() const { return m_codePage; }
    /// The code page chooser's lines ("437 (DOS, United States)", ...), in knownCodePages()
    /// order, and the line of the disk's code page.
    static std::vector<std::string> codePageChoices();
    int codePageChoice() const;
    /// The user chose a code page from the chooser: the disk's names are read in it from now
    /// on, and it is kept in the box's sidecar, at once for a box with nothing unsaved, else
    /// with its next Save. The message to show when the sidecar could not be written.
    std::optional<MessageRequest> chooseCodePage(int codePage);
    /// The line of a FileList index, or -1.
    int rowOfEntry(int entryIndex) const;
    /// The lines' files as a drag carries them (draggedFileText), one a line, in the order
    /// given.
    std::string dragText(std::span<const int> rows) const;

    /// On the screen at (100, 90), 300 x 310, no sizing border.
    static Rect windowRect();
    /// The file list: at (90, 95), 185 high, 11 of the widest characters wide but at most 210.
    Rect fileListRect() const;
    /// The comment field: at (65, two lines + 10), 185 wide, one and a half lines high.
    Rect commentRect() const;
    /// The icon button: at (65, 5), 32 x 32.
    static Rect iconRect();
    /// The background picture's place: the top left, 300 x 300.
    static Rect pictureRect();

    /// The disk title at (100, 5), its free space a line below; "Added" at (8, 180) and
    /// "Updated" at (8, 220), each with its date a line below.
    std::vector<PlacedText> texts(DateOrder order) const;
    /// The texts stand on the colour of the picture's pixel at (3, 3) (white without one).
    static Colour textBackground(const Bitmap& picture);

    /// The comment field's text when the window opens (the disk comment).
    std::string comment() const;
    /// Closing: the disk comment becomes the field's text (at most 40 characters); a field
    /// the user changed clears the disk's saved flag.
    void close(std::string_view fieldText, bool changedByUser);

    /// The icon button's file dialog: icon files, starting in the home's icons folder.
    FileDialogRequest iconRequest() const;
    /// The chosen icon file becomes the disk's (at most 79 characters); the disk is unsaved.
    void setIconFile(std::string_view path);

    /// The name a double-clicked line opens File Information for; none for a line longer
    /// than a file name.
    static std::optional<std::string> fileInfoName(std::string_view line);

private:
    StorageBox* m_box = nullptr;
    DiskRecord* m_disk = nullptr;
    std::string m_caption;
    std::string m_home;
    ScreenMetrics m_screen;
    std::vector<int> m_entries;
    std::optional<MessageRequest> m_message;
    int m_codePage = 1252;
    std::vector<DiskDamage> m_damage;
    std::vector<bool> m_damaged; // by FileList index
};

/// The File Information dialog's fields for one entry.
struct FileInfoFields {
    std::string comment;
    std::string name;
    std::string subdirectory;
    std::string date;
    std::string time;
    std::string size;
    /// What the image's damage does to the entry (entryDamageText); empty when sound.
    std::string damage;
    friend bool operator==(const FileInfoFields&, const FileInfoFields&) = default;
};

class FileInfoModel {
public:
    /// The first entry of the disk's FileList named name, letter case aside; not valid
    /// when there is none. damage is the disk's damage map, for the entries it hits;
    /// codePage is the one the disk's names and comments are written in.
    FileInfoModel(DiskRecord& disk, std::string_view name, DateOrder order,
                  std::vector<DiskDamage> damage = {}, int codePage = 1252);

    bool valid() const { return m_current >= 0; }
    int current() const { return m_current; }
    /// The fields as UTF-8 text, names and comments read in the disk's code page.
    FileInfoFields fields() const;
    /// The disk has a damage map with something in it: the dialog shows a Damage line.
    bool showsDamage() const { return !m_damage.empty(); }

    /// The comment field as the user leaves it, in UTF-8: kept in the disk's code page (a
    /// character it lacks becomes "_"), at most 40 bytes of whole characters.
    void editComment(std::string_view utf8);

    enum class Step { Stays, Closes };
    /// ">>>" and "<<<": keep the comment, then move on in FileList order; past either end
    /// the dialog closes.
    [[nodiscard]] Step next();
    [[nodiscard]] Step previous();
    /// OK: keep the comment.
    void ok();

private:
    void keepComment();

    DiskRecord& m_disk;
    DateOrder m_order;
    std::vector<DiskDamage> m_damage;
    int m_codePage = 1252;
    int m_current = -1;
    std::optional<std::string> m_edited;
};

} // namespace floppex
