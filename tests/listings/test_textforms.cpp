// Text forms of dates, times, sizes and numbers; conversions and their message.
#include "listings/textforms.h"

#include <gtest/gtest.h>

using namespace floppex;

// A date that cannot be shown gives a single space, not an empty string: this holds for zero,
// month 13, day 0 and the year 2100, while 2099 is still shown. An order of 2 falls back to month
// first.
TEST(TextForms, Dates) {
    struct Case {
        PackedDateTime v;
        int order; // as "iDate" holds it
        const char* text;
    } cases[] = {
        {packDateTime(1994, 12, 21), 0, "Dec 21,1994"},
        {packDateTime(1994, 12, 21), 1, "21 Dec 1994"},
        {packDateTime(1993, 3, 5), 1, "5 Mar 1993"},
        {packDateTime(1993, 3, 5), 0, "Mar 5,1993"},
        {packDateTime(1993, 3, 5), 2, "Mar 5,1993"},
        {0, 0, " "},
        {packDateTime(1980, 13, 1), 0, " "},
        {packDateTime(2099, 12, 31), 0, "Dec 31,2099"},
        {packDateTime(2100, 1, 1), 0, " "},
        {packDateTime(1990, 6, 0), 1, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateText(c.v, dateOrderFromIDate(c.order)), c.text);
    }
    // The day of the run is unknown, so the test looks for the comma, which the month-first form
    // has and the day-first form lacks.
    EXPECT_NE(todayText().find(','), std::string::npos); // month first, whatever the order
}

// Hours 0 and 12 are both written as 12, told apart by am and pm.
TEST(TextForms, TimesSizesAndNumbers) {
    struct Case {
        int h, m;
        const char* text;
    } times[] = {{14, 5, "2:05 pm"},   {9, 30, "9:30 am"}, {12, 0, "12:00 pm"},
                 {12, 59, "12:59 pm"}, {0, 7, "12:07 am"}, {23, 59, "11:59 pm"},
                 {0, 0, "12:00 am"}};
    for (const auto& c : times)
        EXPECT_EQ(timeText(packDateTime(1990, 1, 1, c.h, c.m)), c.text);
    // Zero is midnight as a time, although the same value as a date gives a blank.
    EXPECT_EQ(timeText(0), "12:00 am");
    EXPECT_EQ(sizeText(12345), "12345 Bytes");
    EXPECT_EQ(sizeText(0), "0 Bytes");
    EXPECT_EQ(sizeText(-5), "-5 Bytes");
    // A K here is 1000 bytes and the rest is dropped: 2500 gives 2, and 1457664 gives 1457 where
    // 1024 would give 1423. Negative space is shown as 0.
    EXPECT_EQ(freeSpaceText(2500), "2 K Bytes Free");
    EXPECT_EQ(freeSpaceText(999), "0 K Bytes Free");
    EXPECT_EQ(freeSpaceText(-1), "0 K Bytes Free");
    EXPECT_EQ(freeSpaceText(1457664), "1457 K Bytes Free");
    EXPECT_EQ(integerText(-32768), "-32768");
    EXPECT_EQ(decimalText(2.5), "2.500");
    EXPECT_EQ(decimalText(0.5), "0.500");
    EXPECT_EQ(decimalText(215.0), "215.000");
    EXPECT_EQ(decimalText(-0.25), "-0.250");
    EXPECT_DOUBLE_EQ(millimetresFromInches(0.5), 12.7);
    EXPECT_DOUBLE_EQ(inchesFromMillimetres(25.4), 1.0);
    EXPECT_EQ(smallerOf(-3, 2), -3);
    EXPECT_EQ(largerOf(-3, 2), 2);
}

// At most 12 characters are read, and the number is then cut to 16 bits: 65537 - 65536 = 1 and
// 40000 - 65536 = -25536. Leading spaces are allowed, trailing ones are an error, and so is
// 99999999999, which exceeds 32 bits.
TEST(TextForms, TextToInteger) {
    struct Case {
        const char* text;
        int value;
        bool error;
    } cases[] = {
        {"  42", 42, false},
        {"42", 42, false},
        {"-17", -17, false},
        {"12abc", 0, true},
        {"", 0, true},
        {"   ", 0, true},
        {"42 ", 0, true},
        {"65537", 1, false},
        {"40000", -25536, false},
        {"123456789012345", 0, true}, // 13th+ characters do not count
        {"99999999999", 0, true},
        {"  1234567890", 722, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::int16_t> v = textToInteger(c.text);
        EXPECT_EQ(v.has_value(), !c.error);
        // Rows with an error hold 0 as their value, which is also the fallback here, so one check
        // serves both kinds of row.
        EXPECT_EQ(v.value_or(0), c.value);
    }
    // The conversion itself only returns an empty optional; the message is built by a separate
    // call.
    MessageRequest m = conversionErrorMessage();
    EXPECT_EQ(m.text, "Error Converting PChar to Integer");
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, Icon::Stop);
    EXPECT_EQ(m.owner, Owner::Frame);
}

// The decimal sign is a point whatever the locale's habit, so "2,5" fails. The whole text must be
// used up, which is why "1.5x" is an error and not 1.5.
TEST(TextForms, TextToReal) {
    struct Case {
        const char* text;
        double value;
        bool error;
    } cases[] = {
        {"2.625", 2.625, false}, {" 12.7", 12.7, false}, {"-2.5", -2.5, false},
        {"215", 215.0, false},   {"1e2", 100.0, false},  {"2,5", 0.0, true},
        {"abc", 0.0, true},      {"1.5x", 0.0, true},    {".", 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<double> v = textToReal(c.text);
        EXPECT_EQ(v.has_value(), !c.error);
        EXPECT_DOUBLE_EQ(v.value_or(0.0), c.value);
    }
}
