// Report rows of catalogue entries, their five orders and the bounded list that collects
// them. The report window, the printed report and file, the disk window and the file
// rectangles of labels build on these.
#pragma once

#include "catalogue/records.h"
#include "platform/message.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace floppex {

/// Sort key codes. Catalogue (0) keeps FileList order: the disk window's sort order 0 and
/// the file rectangles' "Disk Tree"; the Report dialog offers 1 to 5.
enum class ReportSort : std::uint8_t {
    Catalogue = 0,
    Name = 1,
    Extension = 2,
    Size = 3,
    Date = 4,
    Disk = 5
};

/// "disk", "name", "ext", "size", "date" (and "catalogue"); std::nullopt for anything else.
std::optional<ReportSort> reportSortFromName(std::string_view name);

/// One reported entry. It refers to the catalogue texts and copies none of them, so the
/// box must not change while rows exist; only the two sort texts are its own.
struct ReportRow {
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    std::uint8_t attribute = 0;
    std::uint8_t depth = 0;
    /// The code page of the disk's texts (name, extension, comment, directory): 1252 unless
    /// the report was collected with the disks' code pages.
    std::uint16_t codePage = 1252;
    std::string_view name;
    /// From the last period on, period included; none without a period.
    std::optional<std::string_view> extension;
    /// The entry's CommentRecord text; none for comment index -1.
    std::optional<std::string_view> comment;
    std::string_view diskTitle;
    /// The entry's DirectoryRecord path; none for directory index -1.
    std::optional<std::string_view> directory;
    /// Disk title, TAB, name (at most 33 characters).
    FixedText<34> diskSortText;
    /// Extension or three blanks, TAB, name (at most 17 characters).
    FixedText<18> extensionSortText;

    static ReportRow make(const DiskRecord& disk, const FileEntry& entry);
};

/// Compares two rows by a sort key (-1, 0, 1). Catalogue order compares all rows equal.
int compareRows(const ReportRow& a, const ReportRow& b, ReportSort key);

enum class ReportDestination { Screen, Printer, File };

/// Why a bounded insert refused a row.
enum class [[nodiscard]] InsertOutcome{Inserted, RefusedLimit, RefusedMemory};

/// Answers whether a block of the given number of bytes can still be had; empty means
/// memory is available (on Linux only a failed allocation says otherwise).
using RowMemoryProbe = std::function<bool(std::size_t bytes)>;

inline constexpr const char* kNewBoxText = "Please start a new box";
inline constexpr const char* kRowLimitCaption = "File Limit Exceeded (16,340 files)";
inline constexpr const char* kPartialReportText = "Partial Report Complete";
inline constexpr const char* kRowMemoryCaption = "Windows is out of memory";

/// The refusal message of a bounded insert into a list that held count rows: "Please
/// start a new box" at 16,379 rows or more, else "Partial Report Complete" (no owner
/// window, OK).
MessageRequest rowRefusalMessage(int count);

/// The bounded insert's account alone, for a list that keeps its rows elsewhere: the
/// capacity grows by its step as rows go past it, after asking the probe for the grown
/// capacity's bytes.
class RowBudget {
public:
    RowBudget(int capacity, int growth, std::size_t bytesPerRow, RowMemoryProbe probe = {});
    /// Whether a row may join a list of count rows.
    [[nodiscard]] InsertOutcome check(int count) const;
    /// A row joined a list of count rows.
    void added(int count);
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
    int m_growth;
    std::size_t m_bytesPerRow;
    RowMemoryProbe m_probe;
};

/// Whether compareRows by key reads nothing but an entry's own name, size and date, so that
/// entries can be put in order before any row is made of them.
bool ordersByEntry(ReportSort key);
/// The first count of entries in the order a ReportRowList by key (one that ordersByEntry)
/// holds their rows when they are inserted as given: the later first among equals.
std::vector<const FileEntry*> leadingEntries(std::span<const FileEntry* const> entries,
                                             ReportSort key, std::size_t count);

/// Rows ordered by one key. An insert goes before all rows of an equal key, so among
/// equal keys the row inserted later comes first; Catalogue order appends.
class ReportRowList {
public:
    /// bytesPerRow is what the memory test counts per row of the grown capacity (100 for
    /// reports, 72 for file rectangles).
    ReportRowList(ReportSort key, int capacity, int growth, std::size_t bytesPerRow = 100,
                  RowMemoryProbe probe = {});
    /// The capacity and growth step of a report to that destination: screen 100/50,
    /// printer 1000/500, file 1000/501.
    static ReportRowList forDestination(ReportDestination destination, ReportSort key,
                                        RowMemoryProbe probe = {});

    /// The bounded insert: the refused row is discarded, and the caller shows
    /// rowRefusalMessage of the size the list had.
    [[nodiscard]] InsertOutcome tryInsert(const ReportRow& row);

    ReportSort key() const { return m_key; }
    int size() const { return static_cast<int>(m_order.size()); }
    bool empty() const { return m_order.empty(); }
    int capacity() const { return m_budget.capacity(); }
    const ReportRow& operator[](int i) const {
        settle();
        return *m_order[static_cast<std::size_t>(i)];
    }

    /// The first count rows in the list's order (all of them when it holds fewer), without
    /// ordering the others: what a look at the top of a long list needs.
    std::vector<const ReportRow*> leading(std::size_t count) const;

    class const_iterator {
    public:
        using Base = std::vector<const ReportRow*>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        const ReportRow& operator*() const { return **m_it; }
        const ReportRow* operator->() const { return *m_it; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }

    private:
        Base m_it;
    };
    const_iterator begin() const {
        settle();
        return const_iterator(m_order.begin());
    }
    const_iterator end() const {
        settle();
        return const_iterator(m_order.end());
    }

private:
    /// Orders the rows added since the last look into the list, as inserting each before
    /// its equals would have: one sort instead of an insertion a row.
    void settle() const;

    ReportSort m_key;
    RowBudget m_budget;
    // Stable addresses in blocks of kBlockRows (a deque's blocks hold three rows, and made a
    // heap allocation every third row); m_order holds the sorted view.
    static constexpr std::size_t kBlockRows = 256;
    std::vector<std::unique_ptr<ReportRow[]>> m_blocks;
    // Rows from m_settled on are in the order they came and are sorted at the next look.
    mutable std::vector<const ReportRow*> m_order;
    mutable std::size_t m_settled = 0;
};

} // namespace floppex
