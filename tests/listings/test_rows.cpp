// The bounded list's order: sorted at once when looked into, it gives exactly the order of
// inserting every row before its equals, also when rows come after a look; so do the
// leading rows picked out without sorting the rest.
#include "listings/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace floppex {
namespace {

TEST(ReportRows, OneSortGivesTheOrderOfTheInsertionRule) {
    // Names and sizes from a small alphabet, so that many keys are equal.
    auto d = DiskRecord::create("D", "/h");
    std::uint32_t s = 12345;
    auto next = [&s] { return s = s * 1103515245u + 12345u; };
    for (int i = 0; i < 400; ++i) {
        // Long names alike in their first eight letters as well as short ones.
        std::string name = std::string(next() % 2 ? "LONGNAME" : "") + char('A' + next() % 4) +
                           "." + char('a' + next() % 3);
        d->files.append(FileEntry::make(0x20, packDateTime(1990 + int(next() % 3), 1, 1),
                                        static_cast<std::int32_t>(next() % 5), name, 1, -1, -1));
    }
    for (ReportSort key : {ReportSort::Name, ReportSort::Extension, ReportSort::Size,
                           ReportSort::Date, ReportSort::Disk, ReportSort::Catalogue}) {
        SCOPED_TRACE(static_cast<int>(key));
        // The reference: each row inserted before the first row not less than it.
        std::vector<int> expected;
        std::vector<ReportRow> rows;
        for (const FileEntry& e : d->files)
            rows.push_back(ReportRow::make(*d, e));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            auto at =
                key == ReportSort::Catalogue
                    ? expected.end()
                    : std::lower_bound(expected.begin(), expected.end(), i, [&](int x, int y) {
                          return compareRows(rows[std::size_t(x)], rows[std::size_t(y)], key) < 0;
                      });
            expected.insert(at, i);
        }
        ReportRowList list(key, 20, 10), unlooked(key, 20, 10);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            ASSERT_EQ(list.tryInsert(rows[std::size_t(i)]), InsertOutcome::Inserted);
            ASSERT_EQ(unlooked.tryInsert(rows[std::size_t(i)]), InsertOutcome::Inserted);
            // Looks into the list now and then, so that later rows merge into sorted ones.
            if (i == 7 || i == 150 || i == 151) (void)list[0];
        }
        // Where the order reads the entries alone, entries picked out give the same rows.
        std::vector<const FileEntry*> entries;
        for (const FileEntry& e : d->files)
            entries.push_back(&e);
        EXPECT_EQ(ordersByEntry(key), key != ReportSort::Extension && key != ReportSort::Disk);
        if (ordersByEntry(key))
            for (std::size_t count : {1u, 37u, 400u}) {
                std::vector<const FileEntry*> head = leadingEntries(entries, key, count);
                ASSERT_EQ(head.size(), count);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(head[i]->name.view().data(),
                              rows[std::size_t(expected[i])].name.data())
                        << "leading entries " << count << ", row " << i;
            }
        for (const ReportRowList* l : {&list, &unlooked})
            for (std::size_t count : {1u, 5u, 37u, 100u}) {
                std::vector<const ReportRow*> head = l->leading(count);
                ASSERT_EQ(head.size(), count);
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(head[i]->name.data(), rows[std::size_t(expected[i])].name.data())
                        << "leading " << count << ", row " << i;
            }
        ASSERT_EQ(list.size(), static_cast<int>(rows.size()));
        for (int i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i].name.data(), rows[std::size_t(expected[std::size_t(i)])].name.data())
                << "row " << i;
    }
}

} // namespace
} // namespace floppex

namespace floppex {
namespace {

// Names at the edges of letter case and of a name's length order among entries as they do
// among rows: only a to z fold, bytes past ASCII and the neighbours of the letters keep.
TEST(ReportRows, LeadingEntriesOrderNamesAtTheEdgesOfCaseAndLength) {
    auto d = DiskRecord::create("D", "/h");
    const char* names[] = {"a",        "A",       "`X",       "@X",         "[X",
                           "{X",       "zZ",      "ZZ9",      "\xE1x",      "\xC1x",
                           "ABCDEFGH", "abcdefg", "abcdefgh", "ABCDEFGHIJ", "abcdefghi.x",
                           "b",        "",        "~",        "Ab.c",       "aB.C"};
    std::vector<const FileEntry*> entries;
    for (const char* n : names) {
        FileEntry e;
        e.name = n; // as stored, letter case kept
        d->files.append(e);
    }
    for (const FileEntry& e : d->files)
        entries.push_back(&e);
    std::vector<std::size_t> expected(entries.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = i;
    std::sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
        int c = compareIgnoreCase(entries[a]->name.view(), entries[b]->name.view());
        return c != 0 ? c < 0 : a > b;
    });
    std::vector<const FileEntry*> head = leadingEntries(entries, ReportSort::Name, entries.size());
    ASSERT_EQ(head.size(), entries.size());
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(head[i], entries[expected[i]]) << "row " << i << ": " << head[i]->name.view();
}

} // namespace
} // namespace floppex
