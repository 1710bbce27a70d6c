// The rows of the change list.
#include "shell/changelist.h"

#include "listings/textforms.h"

namespace floppex {

namespace {

// Builds the text for one reading of a file: the size, a comma, then the date in the user's order
// and the time. A changed file's row uses it twice.
std::string when(std::int32_t size, PackedDateTime date, DateOrder order) {
    return sizeText(size) + ", " + dateText(date, order) + " " + timeText(date);
}

const char* changeWords(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Added:
        return "Added";
    case ChangeKind::Removed:
        return "Removed";
    case ChangeKind::Changed:
        return "Changed";
    case ChangeKind::OrphanedComment:
        return "Comment without a file";
    }
    // Reached only by a value outside the four enumerators, which then gets an empty word.
    return "";
}

} // namespace

ChangeListRequest changeListRequest(std::string_view title, const DiskChanges& changes,
                                    DateOrder order) {
    ChangeListRequest r;
    r.caption = "Changes to " + std::string(title);
    r.summary = changeSummary(changes);
    for (const FileChange& c : changes.changes) {
        // The detail starts empty because its source depends on the kind: an added file has a new
        // reading, a removed one an old reading.
        ChangeListRequest::Row row{changeWords(c.kind), c.folder, c.name, {}};
        switch (c.kind) {
        case ChangeKind::Added:
            row.detail = when(c.newSize, c.newDate, order);
            break;
        case ChangeKind::Removed:
            row.detail = when(c.oldSize, c.oldDate, order);
            break;
        case ChangeKind::Changed:
            row.detail = "was " + when(c.oldSize, c.oldDate, order) + "; now " +
                         when(c.newSize, c.newDate, order);
            break;
        case ChangeKind::OrphanedComment:
            row.detail = c.comment;
            break;
        }
        r.rows.push_back(std::move(row));
    }
    // The copy text is made from the same changes by changeLines, not from the rows above.
    r.copyText = changeLines(changes);
    return r;
}

} // namespace floppex
