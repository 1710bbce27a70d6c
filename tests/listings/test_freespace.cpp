// The free-space list: largest first, a later disk before earlier ones of equal space.
#include "listings/freespace.h"

#include <gtest/gtest.h>

using namespace floppex;

TEST(FreeSpace, LargestFirstLaterDiskBeforeEqualOnes) {
    // Among equal sizes the later disk leads: B and C both have 5000 bytes, and C comes out first.
    // A sort that merely kept the box's order for ties would fail here.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int32_t>> disks;
        std::vector<std::string> lines;
    } cases[] = {
        {"equal sizes",
         {{"A", 1000}, {"B", 5000}, {"C", 5000}},
         {"C\t5000 Bytes", "B\t5000 Bytes", "A\t1000 Bytes"}},
        {"unreadable drive last",
         {{"Bad", -1}, {"Empty", 0}, {"Full", 1457664}},
         {"Full\t1457664 Bytes", "Empty\t0 Bytes", "Bad\t-1 Bytes"}},
        {"three equal", {{"X", 7}, {"Y", 7}, {"Z", 7}}, {"Z\t7 Bytes", "Y\t7 Bytes", "X\t7 Bytes"}},
        {"no disks", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StorageBox box;
        // A disk with -1 free bytes is not filtered out. It sorts below the 0 of a full disk and
        // is printed as "-1 Bytes". A box without disks gives no lines.
        for (auto [title, free] : c.disks) {
            auto d = DiskRecord::create(title, "/h");
            d->freeSpace = free;
            box.disks.append(std::move(d));
        }
        std::vector<std::string> lines;
        for (const auto& l : freeSpaceList(box))
            lines.push_back(freeSpaceLineText(l));
        EXPECT_EQ(lines, c.lines);
    }
}
