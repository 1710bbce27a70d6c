// The disk window's and the File Information dialog's decisions.
#include "shell/diskwindow.h"

#include "catalogue/damage.h"
#include "catalogue/entrypaths.h"
#include "catalogue/sidecar.h"
#include "listings/freespace.h"
#include "listings/textforms.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace floppex {

namespace {

// Decides what the disk window and the File Information dialog show and what they change in the
// disk's record. A window finds its disk by title, takes a list of FileList indices from
// entryOrder and passes rows through that list to reach entries. Comments and the icon file go
// straight into the record, while a chosen code page goes into the box's facts. Both models only
// refer to records that the box owns, so box and record must outlive them. Apart from
// chooseCodePage, the window's methods that read the record expect valid() to be true.
constexpr std::size_t kBytesPerOrderRow = 100;

ReportSort rowKey(SortOrder order) {
    switch (order) {
    case SortOrder::Name:
        return ReportSort::Name;
    case SortOrder::Extension:
        return ReportSort::Extension;
    case SortOrder::Disk:
        // Disk order has no sort key of its own: it falls through to Catalogue, which entryOrder
        // takes as "leave the FileList as it is".
        break;
    }
    return ReportSort::Catalogue;
}

} // namespace

FreeSpaceRequest freeSpaceRequest(const StorageBox& box) {
    FreeSpaceRequest r;
    for (const FreeSpaceLine& line : freeSpaceList(box))
        r.lines.push_back(freeSpaceLineText(line));
    return r;
}

EntryOrder entryOrder(const DiskRecord& disk, SortOrder order, const RowMemoryProbe& probe) {
    EntryOrder out;
    const int n = disk.files.size();
    // Asked before anything is allocated, so a refusal leaves an empty list and a message. A disk
    // of 250 files asks for 25000 bytes; without a probe the check is skipped.
    if (probe && !probe(static_cast<std::size_t>(n) * kBytesPerOrderRow)) {
        out.message =
            MessageRequest{kExpandFailedText, "Error", Buttons::Ok, Icon::None, Owner::None};
        return out;
    }
    out.entries.resize(static_cast<std::size_t>(n));
    const ReportSort key = rowKey(order);
    if (key == ReportSort::Catalogue) {
        std::iota(out.entries.begin(), out.entries.end(), 0);
        return out;
    }
    // A stable sort of the FileList read backwards puts entries of equal keys in reverse
    // FileList order, as inserting each before its equals would.
    std::vector<ReportRow> rows;
    // Rows stay in FileList order while only the indices are sorted, so the comparison can look up
    // a and b directly.
    rows.reserve(static_cast<std::size_t>(n));
    for (const FileEntry& e : disk.files)
        rows.push_back(ReportRow::make(disk, e));
    // With three files this starts as 2, 1, 0. If files 0 and 2 have equal keys and file 1 sorts
    // before them, the result is 1, 2, 0.
    for (int i = 0; i < n; ++i)
        out.entries[static_cast<std::size_t>(i)] = n - 1 - i;
    std::stable_sort(out.entries.begin(), out.entries.end(), [&](int a, int b) {
        return compareRows(rows[static_cast<std::size_t>(a)], rows[static_cast<std::size_t>(b)],
                           key) < 0;
    });
    return out;
}

// When no title matches, everything after the lookup is skipped and the lists stay empty. A
// refused probe is different: the model is still valid, with its code page and damage set, but has
// no rows and carries a message.
DiskWindowModel::DiskWindowModel(StorageBox& box, std::string_view title, const FrameModel& frame,
                                 const RowMemoryProbe& probe)
    : m_box(&box), m_caption(title), m_home(frame.home()), m_screen(frame.screen()) {
    m_disk = box.findDiskExact(title);
    if (!m_disk) return;
    EntryOrder order = entryOrder(*m_disk, frame.settings().sortOrder, probe);
    m_entries = std::move(order.entries);
    m_message = std::move(order.message);
    m_codePage = effectiveCodePage(box, *m_disk, frame.defaultCodePage());
    if (const DiskFacts* facts = factsOf(box, *m_disk); facts && facts->damageKnown) {
        m_damage = facts->damage;
        m_damaged = damagedEntries(*m_disk, m_damage);
    }
}

std::vector<std::string> DiskWindowModel::codePageChoices() {
    std::vector<std::string> lines;
    for (int cp : knownCodePages())
        lines.push_back(codePageTitle(cp));
    return lines;
}

int DiskWindowModel::codePageChoice() const {
    const auto pages = knownCodePages();
    const auto at = std::find(pages.begin(), pages.end(), m_codePage);
    return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
}

std::optional<MessageRequest> DiskWindowModel::chooseCodePage(int codePage) {
    // The comparison is with codePageOf, which is given no default, and not with m_codePage, which
    // may have come from the frame's default. Choosing a page equal to that default can thus still
    // be recorded for the disk.
    if (!m_disk || !isKnownCodePage(codePage) || codePageOf(*m_box, *m_disk) == codePage)
        return std::nullopt;
    changeFacts(*m_box, *m_disk).codePage = codePage;
    m_codePage = codePage;
    // A box with unsaved changes keeps it for its Save, which writes the sidecar with the box.
    if (m_box->hasUnsavedChanges() || m_box->untitled) return std::nullopt;
    // If writing fails, the new page stays in force in memory; only the message tells the user it
    // was not kept.
    if (Status s = syncSidecar(*m_box); !s.ok())
        return MessageRequest{"Cannot keep the code page: " + s.reason, "Error", Buttons::Ok,
                              Icon::Stop, Owner::Window};
    return std::nullopt;
}

bool DiskWindowModel::damaged(int row) const {
    const auto entry = static_cast<std::size_t>(m_entries[static_cast<std::size_t>(row)]);
    // m_damaged is empty when no damage is known, so the size test makes every entry count as
    // sound then. The row itself is not checked and must be within the list.
    return entry < m_damaged.size() && m_damaged[entry];
}

std::string DiskWindowModel::shownText(int row) const {
    std::string text = codePageToUtf8(lineText(row), m_codePage);
    if (damaged(row)) text += "  (damaged)";
    return text;
}

// Gives the bytes as stored, in the disk's code page; shownText is the one that converts them to
// UTF-8.
std::string_view DiskWindowModel::lineText(int row) const {
    return m_disk->files[m_entries[static_cast<std::size_t>(row)]].name.view();
}

int DiskWindowModel::rowOfEntry(int entryIndex) const {
    auto it = std::find(m_entries.begin(), m_entries.end(), entryIndex);
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

std::string DiskWindowModel::dragText(std::span<const int> rows) const {
    std::string text;
    for (int row : rows) {
        if (row < 0 || row >= static_cast<int>(m_entries.size())) continue;
        // The separator depends on the text so far, not on the position in rows, so a skipped row
        // leaves no blank line: rows -1 and 2 give one line.
        if (!text.empty()) text += '\n';
        text += draggedFileText(*m_disk, m_entries[static_cast<std::size_t>(row)]);
    }
    return text;
}

std::string draggedFileText(const DiskRecord& disk, int entryIndex) {
    std::string text = disk.title.str() + ":";
    // An index outside the FileList yields just the title and its colon.
    if (entryIndex < 0 || entryIndex >= disk.files.size()) return text;
    EntryPaths(disk).appendFolderOf(entryIndex, text);
    // Entries of foreign catalogues may keep no folder: the name stands at the root.
    if (text.back() != '\\') text += '\\';
    text += disk.files[entryIndex].name.view();
    return text;
}

Rect DiskWindowModel::windowRect() {
    return {100, 90, 400, 400};
}

Rect DiskWindowModel::fileListRect() const {
    // A widest character of 16 pixels gives 176; one of 20 would give 220 and is held at 210.
    int w = std::min(11 * m_screen.maxCharWidth, 210);
    return {90, 95, 90 + w, 95 + 185};
}

Rect DiskWindowModel::commentRect() const {
    int top = 2 * m_screen.textHeight + 10;
    // Halves round up: a text height of 13 gives 19.5, so the field is 20 high, from 36 to 56.
    int h = static_cast<int>(std::lround(1.5 * m_screen.textHeight));
    return {65, top, 65 + 185, top + h};
}

Rect DiskWindowModel::iconRect() {
    return {65, 5, 97, 37};
}

Rect DiskWindowModel::pictureRect() {
    return {0, 0, 300, 300};
}

std::vector<PlacedText> DiskWindowModel::texts(DateOrder order) const {
    const int line = m_screen.textHeight;
    return {{{100, 5}, m_disk->title.str()},
            {{100, 5 + line}, freeSpaceText(m_disk->freeSpace)},
            {{8, 180}, "Added"},
            {{8, 180 + line}, dateText(m_disk->entryDate, order)},
            {{8, 220}, "Updated"},
            {{8, 220 + line}, dateText(m_disk->updateDate, order)}};
}

Colour DiskWindowModel::textBackground(const Bitmap& picture) {
    // Column and row 3 exist only from a size of 4 on, so a picture 3 pixels wide falls back to
    // white.
    return picture.valid() && picture.width > 3 && picture.height > 3 ? picture.at(3, 3) : kWhite;
}

std::string DiskWindowModel::comment() const {
    return m_disk->comment.str();
}

void DiskWindowModel::close(std::string_view fieldText, bool changedByUser) {
    m_disk->comment = fieldText;
    if (changedByUser) m_disk->saved = false;
}

FileDialogRequest DiskWindowModel::iconRequest() const {
    return {FileKind::Icon, m_home + "/icons/"};
}

void DiskWindowModel::setIconFile(std::string_view path) {
    m_disk->iconFile = path;
    m_disk->saved = false;
}

std::optional<std::string> DiskWindowModel::fileInfoName(std::string_view line) {
    // Twelve characters are eight for the name, the dot and three for the extension; a line of
    // exactly twelve still passes.
    if (line.size() > kFileListNameChars) return std::nullopt;
    return std::string(line);
}

// The search stops at the first match, so of two equal names in different folders the earlier in
// the FileList opens. Without a match m_current stays -1, and fields() must not be called.
FileInfoModel::FileInfoModel(DiskRecord& disk, std::string_view name, DateOrder order,
                             std::vector<DiskDamage> damage, int codePage)
    : m_disk(disk), m_order(order), m_damage(std::move(damage)), m_codePage(codePage) {
    for (int i = 0; i < disk.files.size(); ++i)
        if (equalsIgnoreCase(disk.files[i].name.view(), name)) {
            m_current = i;
            break;
        }
}

FileInfoFields FileInfoModel::fields() const {
    const FileEntry& e = m_disk.files[m_current];
    auto shown = [this](std::string_view bytes) { return codePageToUtf8(bytes, m_codePage); };
    return {shown(m_disk.commentOf(e)),
            shown(e.name.view()),
            shown(m_disk.directoryOf(e)),
            dateText(e.dateTime, m_order),
            timeText(e.dateTime),
            sizeText(e.size),
            shown(entryDamageText(m_disk, m_current, m_damage))};
}

void FileInfoModel::editComment(std::string_view utf8) {
    // Conversion comes before the cut because the limit counts bytes in the code page, not in
    // UTF-8. If byte 40 would be the first half of a two-byte character, the cut falls at 39. The
    // result waits in m_edited, and the record is untouched until keepComment.
    const std::string bytes = utf8ToCodePage(utf8, m_codePage);
    m_edited = CommentText(std::string_view(bytes).substr(
                               0, wholeCharacterPrefix(bytes, CommentText::maxChars, m_codePage)))
                   .str();
}

void FileInfoModel::keepComment() {
    // Nothing was edited, so stepping through the files leaves the disk's saved flag alone.
    if (!m_edited) return;
    FileEntry& e = m_disk.files[m_current];
    const std::string& text = *m_edited;
    if (e.commentIndex >= 0 && e.commentIndex < m_disk.comments.size()) {
        // An emptied comment stays a comment: a single blank.
        m_disk.comments[e.commentIndex].text = text.empty() ? std::string_view(" ") : text;
    } else if (!text.empty()) {
        int index = m_disk.addComment(text);
        if (index >= 0) e.commentIndex = static_cast<std::int16_t>(index);
    }
    m_disk.saved = false;
    // Without this reset, the next step would write the same text onto the entry moved to.
    m_edited.reset();
}

FileInfoModel::Step FileInfoModel::next() {
    // Must come before the index moves, since keepComment writes to the current entry. On the last
    // of five files the index is 4, so the dialog closes with the comment already kept.
    keepComment();
    if (m_current + 1 >= m_disk.files.size()) return Step::Closes;
    ++m_current;
    return Step::Stays;
}

FileInfoModel::Step FileInfoModel::previous() {
    keepComment();
    if (m_current == 0) return Step::Closes;
    --m_current;
    return Step::Stays;
}

void FileInfoModel::ok() {
    keepComment();
}

} // namespace floppex
