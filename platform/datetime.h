// Packed DOS date-time: the date in the high word, (year - 1980) * 512 + month * 32 + day;
// the time in the low word, hour * 2048 + minute * 32 + second / 2.
#pragma once

#include <cstdint>
#include <ctime>

namespace floppex {

using PackedDateTime = std::uint32_t;

struct DateTimeParts {
    int year = 1980, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

constexpr PackedDateTime packDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                      int second = 0) {
    std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) & 0x7F) << 9) |
                         static_cast<std::uint32_t>((month & 0x0F) << 5) |
                         static_cast<std::uint32_t>(day & 0x1F);
    std::uint32_t time = static_cast<std::uint32_t>((hour & 0x1F) << 11) |
                         static_cast<std::uint32_t>((minute & 0x3F) << 5) |
                         static_cast<std::uint32_t>((second / 2) & 0x1F);
    return (date << 16) | time;
}

constexpr DateTimeParts unpackDateTime(PackedDateTime v) {
    DateTimeParts p;
    std::uint32_t date = v >> 16, time = v & 0xFFFF;
    p.year = 1980 + static_cast<int>(date >> 9);
    p.month = static_cast<int>((date >> 5) & 0x0F);
    p.day = static_cast<int>(date & 0x1F);
    p.hour = static_cast<int>(time >> 11);
    p.minute = static_cast<int>((time >> 5) & 0x3F);
    p.second = static_cast<int>(time & 0x1F) * 2;
    return p;
}

/// A time_t as a local packed date-time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
PackedDateTime packLocalTime(std::time_t t);
/// "Now": the current local date and time, packed.
PackedDateTime nowPacked();

/// Compares two packed values as dates: year, then month, then day; the time is ignored.
int compareDates(PackedDateTime a, PackedDateTime b);

} // namespace floppex
