// Arbitrary bytes as a query typed into the find bar, parsed and matched against a disk in
// each code page.
#include "fuzz/targets.h"
#include "listings/query.h"
#include "platform/codepage.h"

#include <string_view>

int floppex::fuzz::query(const std::uint8_t* data, std::size_t size) {
    static const auto disk = [] {
        auto d = DiskRecord::create("Games 1", "/h");
        d->directoryIndexFor("\\");
        int c = d->addComment("Nice game Archived within PKZIP.ZIP");
        d->files.append(
            FileEntry::make(0x20, packDateTime(1994, 6, 1), 40000, "PKZIP.ZIP", 1, 0, c));
        d->files.append(FileEntry::make(0x60, packDateTime(1993, 1, 1), 100, "README", 1, 0, -1));
        return d;
    }();
    QueryParse p = parseQuery(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!p.ok()) {
        (void)queryErrorText(p.error);
        return 0;
    }
    QueryMatcher m(*p.query);
    // The same disk in every code page: the query's texts are made again for each.
    for (int codePage : knownCodePages()) {
        m.setDefaultCodePage(codePage);
        m.beginBox("/b/x.box");
        if (m.beginDisk(*disk))
            m.scan(disk->files.items(),
                   [](std::size_t, const EntryView&, const EntryView*) { return true; });
    }
    return 0;
}
