// The object stream: sticky status, zero reads, type numbers and list headers.
#include "catalogue/stream.h"

#include "support/lebytes.h"

#include <gtest/gtest.h>

using namespace floppex;

TEST(InStream, FirstFailureSticksAndLaterReadsGiveZeros) {
    const std::uint8_t bytes[] = {0x34, 0x12, 0xFF};
    InStream in(bytes);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0u); // asks for 4, 1 remains
    EXPECT_EQ(in.status(), status::ReadError);
    EXPECT_EQ(in.u8(), 0); // the 0xFF is not delivered any more
    // Going back to the start does not help: once a read has failed, seek refuses too and the
    // status stays.
    EXPECT_FALSE(in.seek(0));
    EXPECT_EQ(in.status(), status::ReadError);
    // The text starts as "abc", so an empty view shows that the refused read clears its target
    // instead of leaving the old value.
    FixedText<5> t("abc");
    in.text(t);
    EXPECT_EQ(t.view(), "");
}

TEST(InStream, TypeNumbers) {
    struct Case {
        std::uint16_t type;
        int status;
        std::uint16_t result;
    } cases[] = {
        {0, status::Ok, 0},          {50, status::Ok, 50},      {101, status::Ok, 101},
        {1001, status::Ok, 1001},    {1017, status::Ok, 1017},  {1008, status::GetError, 0},
        {1018, status::GetError, 0}, {51, status::GetError, 0},
    };
    // Zero is both a valid number and what a refusal returns, so result and status are checked
    // together: 0 comes back as 0 with Ok, 1008 as 0 with GetError.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto bytes = test::LeBytes().u16(c.type).b;
        InStream in(bytes);
        EXPECT_EQ(in.typeNumber(), c.result);
        EXPECT_EQ(in.status(), c.status);
    }
}

TEST(InStream, ListHeaderRejectsCountsTheFileCannotHold) {
    struct Case {
        std::int16_t count;
        std::size_t following;
        bool ok;
    } cases[] = {
        {0, 0, true}, {2, 58, true}, {2, 57, false}, {-1, 100, false}, {16381, 1 << 20, false},
    };
    // With 29 bytes as the least an item takes, 2 items fit in 58 bytes and not in 57. The count
    // is signed, so -1 is refused. 16381 items would need 475049 of the 1048576 bytes that follow,
    // so that case is refused for the count itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto bytes = test::LeBytes().u16(c.count).u16(20).u16(10).fill(c.following).b;
        InStream in(bytes);
        ListHeader h;
        EXPECT_EQ(in.listHeader(h, 29), c.ok);
        EXPECT_EQ(in.status(), c.ok ? status::Ok : status::ReadError);
    }
}

TEST(OutStream, UnregisteredTypeWritesNothingAndSticks) {
    OutStream out;
    out.typeNumber(stype::Disk);
    EXPECT_FALSE(out.typeNumber(999));
    EXPECT_EQ(out.status(), status::PutError);
    out.u32(0xFFFFFFFF);
    // Only the accepted number is there, 0x03E9 (1001) low byte first: neither 999 nor the u32
    // after it added a byte.
    EXPECT_EQ(out.bytes(), (std::vector<std::uint8_t>{0xE9, 0x03}));
}

TEST(StreamStatus, Messages) {
    EXPECT_EQ(streamStatusMessage(-1), "Access error");
    EXPECT_EQ(streamStatusMessage(-2), "Cannot initialize stream");
    EXPECT_EQ(streamStatusMessage(-3), "Read beyond end of stream");
    EXPECT_EQ(streamStatusMessage(-4), "Cannot expand stream");
    EXPECT_EQ(streamStatusMessage(-5), "Get of unregistered object type");
    EXPECT_EQ(streamStatusMessage(-6), "Put of unregistered object type");
    EXPECT_EQ(streamStatusMessage(0), "");
}
