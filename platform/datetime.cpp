// Packed DOS date-time helpers.
#include "platform/datetime.h"

namespace floppex {

PackedDateTime packLocalTime(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return packDateTime(1980, 1, 1);
    int year = tm.tm_year + 1900;
    if (year < 1980) return packDateTime(1980, 1, 1);
    if (year > 2107) return packDateTime(2107, 12, 31, 23, 59, 58);
    return packDateTime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

PackedDateTime nowPacked() {
    return packLocalTime(std::time(nullptr));
}

int compareDates(PackedDateTime a, PackedDateTime b) {
    // Year, month and day sit in the high word in that order of significance.
    std::uint32_t da = a >> 16, db = b >> 16;
    auto key = [](std::uint32_t d) {
        return ((d >> 9) << 16) | (((d >> 5) & 0x0F) << 8) | (d & 0x1F);
    };
    std::uint32_t ka = key(da), kb = key(db);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

} // namespace floppex
