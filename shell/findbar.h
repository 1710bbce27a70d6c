// The find bar without its widget: the query language over every open box as it is typed,
// the hits in a list without a row limit, sorted by a column, refined by further queries,
// and the hits as lines, CSV and a printed report.
#pragma once

#include "listings/find.h"
#include "listings/query.h"
#include "shell/framemodel.h"
#include "shell/searchwindow.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// A hit as small as it can be, since a query can match every entry of every open box:
/// the box among the run's boxes, the disk in its DiskList, the entry in its FileList.
struct FindBarHit {
    std::uint32_t box = 0;
    std::uint32_t disk = 0;
    std::uint32_t entry = 0;
};

/// The columns of the results: box, name, size, date, time, disk, folder, comment.
inline constexpr const char* kFindColumnNames[kFindColumns] = {"Box",  "Name", "Size",   "Date",
                                                               "Time", "Disk", "Folder", "Comment"};

class FindBarModel {
public:
    explicit FindBarModel(const FrameModel& frame);

    enum class State { Empty, Found, Error };
    /// Runs the query as typed (UTF-8) over the open boxes, or within the results refined;
    /// an empty query shows nothing. A query that does not parse leaves the hits as they
    /// were (Error, with error()).
    State setQuery(std::string_view utf8);
    State state() const { return m_state; }
    const QueryError& error() const { return m_error; }
    const std::string& query() const { return m_query; }

    std::size_t count() const { return m_hits.size(); }
    /// "1,234 files", "1 file", "No files"; or the message of a query that does not parse.
    std::string countText() const;

    /// Search within these results: the hits become what the next queries look in, and
    /// the query is cleared. False when there is nothing to refine.
    bool refine();
    /// Back to every open box: the refinements dropped and the query run again.
    void clearRefinements();
    /// The queries refined by, first one first.
    const std::vector<std::string>& refinements() const { return m_refinedBy; }

    /// A cell of a row in UTF-8 (the disk's texts read in its code page); empty when the
    /// row's box or disk has changed.
    std::string cell(std::size_t row, int column) const;
    /// Orders the rows by a column (ascending or not), ties kept in search order; the order
    /// stays for the next queries. A column below 0 goes back to search order.
    void sortBy(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }

    /// The rows as TAB-separated lines in UTF-8, each with its line end (floppex-cli find's
    /// lines).
    std::string lines(std::span<const std::size_t> rows) const;
    /// A CSV header line and the rows, as floppex-cli find --csv writes them.
    std::string csv(std::span<const std::size_t> rows) const;
    /// The row's hit as the search results window knows a hit, to open its disk at the
    /// file; none when its box or disk has changed.
    std::optional<SearchResult> resultAt(std::size_t row) const;
    /// The fields of a row, for printing; none when its box or disk has changed.
    std::optional<FindFields> fieldsAt(std::size_t row) const;

    /// A box of the hits was closed or changed since they were found; setQuery runs again.
    bool stale() const;
    /// Runs the query again over the boxes as they are now.
    void refresh();

private:
    struct Box {
        const BoxDocument* doc = nullptr;
        const StorageBox* box = nullptr;
        /// Each disk's serial and entry count when the hits were found.
        std::vector<std::pair<std::uint64_t, int>> disks;
    };
    void snapshot();
    void run(const Query& q);
    const DiskRecord* diskOf(const FindBarHit& h) const;
    std::optional<FindFields> fieldsOf(const FindBarHit& h) const;
    void applySort();

    const FrameModel& m_frame;
    std::vector<Box> m_boxes;
    std::vector<FindBarHit> m_hits;
    /// The hits each refinement looks in (m_bases.back() for the current query).
    std::vector<std::vector<FindBarHit>> m_bases;
    std::vector<std::string> m_refinedBy;
    std::string m_query;
    State m_state = State::Empty;
    QueryError m_error;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

/// Prints the rows of the find bar as the printed report prints a box ("Floppex Report"),
/// the query in the header; false when nothing was printed.
bool printFindResults(const FindBarModel& model, std::span<const std::size_t> rows,
                      FrameModel& frame, UserInterfacePort& port);

} // namespace floppex
