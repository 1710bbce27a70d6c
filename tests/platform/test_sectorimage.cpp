// Sector containers: the ImageDisk, TeleDisk and CopyQM files libdsk's dsktrans makes of
// mtools images read as those images, hand-built records of every kind, and containers
// cut short or contradicting themselves.
#include "platform/fatimage.h"
#include "platform/lzhuf.h"
#include "platform/sectorimage.h"
#include "support/fatfixture.h"
#include "support/tempdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

using namespace floppex;
using namespace floppex::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Packs as TeleDisk's advanced compression does, the longest match found by brute force:
// enough to make the streams the reader must take apart.
Bytes packLzhuf(const Bytes& in) {
    using namespace lzhuf;
    Bytes out;
    unsigned acc = 0;
    int count = 0;
    auto put = [&](unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++count == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    };
    LzhufTree tree;
    auto symbol = [&](int c) {
        for (int b : tree.code(c))
            put(static_cast<unsigned>(b), 1);
        tree.update(c);
    };
    // Codes of the upper six bits of a position, as the decoder's table has them.
    const int counts[] = {1, 3, 8, 12, 24, 16};
    std::vector<std::pair<unsigned, int>> upper; // code, length
    for (int len = 3, code = 0; len <= 8; ++len)
        for (int k = 0; k < counts[len - 3]; ++k, code += 1 << (8 - len))
            upper.push_back({static_cast<unsigned>(code) >> (8 - len), len});

    Bytes window(kWindow, ' ');
    int r = kWindow - kLookahead;
    std::size_t i = 0;
    while (i < in.size()) {
        int bestLength = 0, bestFrom = 0;
        for (int back = 1; back < kWindow - kLookahead; ++back) {
            const int from = (r - back) & (kWindow - 1);
            int n = 0;
            while (n < kLookahead && i + n < in.size() && n < back &&
                   window[static_cast<std::size_t>((from + n) & (kWindow - 1))] == in[i + n])
                ++n;
            if (n > bestLength) {
                bestLength = n;
                bestFrom = from;
            }
        }
        const int take = bestLength > kThreshold ? bestLength : 1;
        if (take == 1) {
            symbol(in[i]);
        } else {
            symbol(255 - kThreshold + take);
            const int position = (r - bestFrom - 1) & (kWindow - 1);
            put(upper[static_cast<std::size_t>(position >> 6)].first,
                upper[static_cast<std::size_t>(position >> 6)].second);
            put(static_cast<unsigned>(position & 0x3F), 6);
        }
        for (int k = 0; k < take; ++k, ++i) {
            window[static_cast<std::size_t>(r)] = in[i];
            r = (r + 1) & (kWindow - 1);
        }
    }
    if (count > 0) put(0, 8 - count);
    return out;
}

// The directory tree and every file's bytes, as one text to compare.
std::string contents(Volume& v, const std::string& path = "\\") {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(v.list(path, entries)) << path;
    std::string out;
    for (const DirEntry& e : entries) {
        out += path + e.name + " " + std::to_string(e.attribute) + " " +
               std::to_string(e.dateTime) + " " + std::to_string(e.size) + "\n";
        if (e.attribute & attr::Directory) {
            out += contents(v, path + e.name + "\\");
        } else if (!(e.attribute & attr::VolumeLabel)) {
            auto f = v.open(path, e.name);
            std::string bytes(f ? f->size() : 0, '\0');
            if (f) f->readAt(0, bytes.data(), bytes.size());
            out += bytes;
        }
    }
    return out;
}

// A floppy made by mtools: a label, files in the root and a folder, one of them long.
std::string makeFloppy(TempDir& dir, const std::string& format = "-f 1440") {
    std::string img = dir.file("raw.img");
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " of the long file\r\n";
    std::string longFile = dir.write("long.txt", text);
    std::string shortFile = dir.write("short.txt", "short\r\n");
    EXPECT_EQ(mtool(img, "mformat", "-C " + format + " -v SHELF ::").code, 0);
    EXPECT_EQ(mtool(img, "mmd", "::DOCS").code, 0);
    EXPECT_EQ(mtool(img, "mcopy", shellQuote(shortFile) + " ::README.TXT").code, 0);
    EXPECT_EQ(mtool(img, "mcopy", shellQuote(longFile) + " ::DOCS/LONG.TXT").code, 0);
    return img;
}

#define REQUIRE_DSKTRANS()                                                                         \
    do {                                                                                           \
        REQUIRE_FAT_TOOLS();                                                                       \
        if (!haveTool("dsktrans")) GTEST_SKIP() << "dsktrans (libdsk-utils) missing";              \
    } while (0)

std::string dsktrans(TempDir& dir, const std::string& raw, const std::string& type) {
    std::string out = dir.file("disk." + type);
    EXPECT_EQ(shell("dsktrans -otype " + type + " " + shellQuote(raw) + " " + shellQuote(out) +
                    " >/dev/null")
                  .code,
              0);
    return out;
}

} // namespace

TEST(SectorImage, DsktransContainersReadAsTheirRawImage) {
    REQUIRE_DSKTRANS();
    struct Case {
        const char* type;
        ContainerKind kind;
        const char* format;
    } cases[] = {
        {"imd", ContainerKind::ImageDisk, "-f 1440"}, {"tele", ContainerKind::TeleDisk, "-f 1440"},
        {"qm", ContainerKind::CopyQM, "-f 1440"},     {"imd", ContainerKind::ImageDisk, "-f 360"},
        {"tele", ContainerKind::TeleDisk, "-f 720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.format);
        TempDir dir;
        std::string raw = makeFloppy(dir, c.format);
        std::string container = dsktrans(dir, raw, c.type);
        auto a = FatImageVolume::open(raw);
        auto b = FatImageVolume::open(container);
        ASSERT_TRUE(a && b) << (b ? "" : b.status.reason);
        EXPECT_EQ((*b)->container(), c.kind);
        EXPECT_EQ(contents(**a), contents(**b));
        EXPECT_EQ((*a)->freeBytes(), (*b)->freeBytes());
        EXPECT_EQ((*b)->readLabel(), std::optional<std::string>("SHELF      "));
        EXPECT_TRUE((*b)->damage().empty());
        // The container is never written: a label change is refused with a reason.
        Bytes before = readAll(container);
        EXPECT_EQ((*b)->writeLabel("NEW"), LabelResult::NotSupported);
        EXPECT_EQ((*b)->deleteLabel(), LabelResult::NotSupported);
        EXPECT_NE((*b)->labelWriteRefusal().find("cannot be written"), std::string::npos);
        EXPECT_EQ(readAll(container), before);
        EXPECT_TRUE((*a)->labelWriteRefusal().empty());
    }
}

TEST(SectorImage, AdvancedTeleDiskUnpacksToTheStoredOne) {
    REQUIRE_DSKTRANS();
    TempDir dir;
    std::string stored = dsktrans(dir, makeFloppy(dir), "tele");
    Bytes td = readAll(stored);
    ASSERT_GT(td.size(), 12u);
    // The header stays as it is but for "td" and its CRC; the rest is packed.
    Bytes packed(td.begin(), td.begin() + 12);
    packed[0] = 't';
    packed[1] = 'd';
    packed[4] = 21;
    std::uint16_t crc = teleDiskCrc(std::span(packed).first(10));
    packed[10] = static_cast<std::uint8_t>(crc);
    packed[11] = static_cast<std::uint8_t>(crc >> 8);
    Bytes body = packLzhuf(Bytes(td.begin() + 12, td.end()));
    packed.insert(packed.end(), body.begin(), body.end());
    EXPECT_LT(packed.size(), td.size());
    std::string advanced = dir.write("advanced.td0", std::string(packed.begin(), packed.end()));

    auto a = FatImageVolume::open(stored);
    auto b = FatImageVolume::open(advanced);
    ASSERT_TRUE(a && b) << (b ? "" : b.status.reason);
    EXPECT_EQ(contents(**a), contents(**b));

    // Before version 2.0 the packing was another one: refused by name, not misread.
    packed[4] = 15;
    crc = teleDiskCrc(std::span(packed).first(10));
    packed[10] = static_cast<std::uint8_t>(crc);
    packed[11] = static_cast<std::uint8_t>(crc >> 8);
    writeAll(advanced, packed);
    auto old = FatImageVolume::open(advanced);
    ASSERT_FALSE(old);
    EXPECT_NE(old.status.reason.find("TeleDisk image: packed by TeleDisk 1.5"), std::string::npos);
}

TEST(SectorImage, LzhufRoundTripsRunsAndTextPastTheCountLimit) {
    // Long enough that the tree's counts are halved several times over.
    Bytes in;
    for (int i = 0; i < 60000; ++i)
        in.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i * 31 : 'a' + i % 3));
    in.insert(in.end(), 5000, 0xF6);
    EXPECT_EQ(unpackTeleDiskLzhuf(packLzhuf(in), in.size()), in);
    // The output is bounded whatever the input says.
    EXPECT_EQ(unpackTeleDiskLzhuf(packLzhuf(in), 100).size(), 100u);
}

namespace {

// An ImageDisk file from its tracks: header, then each track's bytes as given.
Bytes imd(std::initializer_list<Bytes> tracks) {
    std::string header = "IMD 1.18: 01/01/2000 00:00:00\r\nhand-built\x1A";
    Bytes b(header.begin(), header.end());
    for (const Bytes& t : tracks)
        b.insert(b.end(), t.begin(), t.end());
    return b;
}

Bytes filled(std::size_t n, std::uint8_t v) {
    return Bytes(n, v);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(SectorImage, ImageDiskRecordsOfEveryKindLandWhereTheirNumbersSay) {
    // Cylinder 0: four 128-byte sectors interleaved 3 1 4 2; one stored, one filled from a
    // byte, one read with a data error, one not read at all.
    // Cylinder 1: a cylinder map that puts its sectors on cylinder 1 anyway, a deleted
    // filled sector and a deleted stored one, and two more of every other type.
    Bytes track0 = cat({{0x00, 0, 0, 4, 0},
                        {3, 1, 4, 2},
                        {1},
                        filled(128, 'C'),
                        {2, 'A'},
                        {5},
                        filled(128, 'D'),
                        {0}});
    Bytes track1 = cat({{0x00, 1, 0x80, 4, 0},
                        {1, 2, 3, 4},
                        {1, 1, 1, 1},
                        {4, 'E'},
                        {3},
                        filled(128, 'F'),
                        {6, 'G'},
                        cat({{7}, filled(128, 'H')})});
    auto r = readSectorContainer(imd({track0, track1}));
    ASSERT_TRUE(r) << r.status.reason;
    const Bytes bytes = r->flatten();
    EXPECT_EQ(r->kind, ContainerKind::ImageDisk);
    EXPECT_EQ(r->sectorSize, 128u);
    ASSERT_EQ(r->states.size(), 8u);
    const char want[] = "A\0CDEFGH";
    using S = SectorState;
    const S states[] = {S::Good,    S::Missing, S::Good,      S::DataError,
                        S::Deleted, S::Deleted, S::DataError, S::DataError};
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[i * 128], static_cast<std::uint8_t>(want[i]));
        EXPECT_EQ(bytes[i * 128 + 127], static_cast<std::uint8_t>(want[i]));
        EXPECT_EQ(r->states[i], states[i]);
    }
}

TEST(SectorImage, ImageDiskSizeTableGivesEachSectorItsOwnSize) {
    // Two sectors of 256 bytes and one of 128, which has no place in a raw image of them.
    Bytes track = cat({{0x00, 0, 0, 3, 0xFF},
                       {1, 2, 3},
                       {0x00, 0x01, 0x00, 0x01, 0x80, 0x00},
                       {1},
                       filled(256, 'A'),
                       {2, 'B'},
                       {1},
                       filled(128, 'C')});
    auto r = readSectorContainer(imd({track}));
    ASSERT_TRUE(r) << r.status.reason;
    EXPECT_EQ(r->sectorSize, 256u);
    Bytes want = filled(256, 'A');
    want.resize(512, 'B');
    EXPECT_EQ(r->flatten(), want);
}

TEST(SectorImage, ContainerCutShortWhileOpenFailsItsReadsAndDoesNotCrash) {
    REQUIRE_DSKTRANS();
    TempDir dir;
    std::string container = dsktrans(dir, makeFloppy(dir), "imd");
    auto v = FatImageVolume::open(container);
    ASSERT_TRUE(v) << v.status.reason;
    auto f = (*v)->open("\\DOCS\\", "LONG.TXT");
    ASSERT_TRUE(f);
    std::string bytes(f->size(), '\0');
    ASSERT_EQ(f->readAt(0, bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(bytes.substr(0, 29), "line 0 of the long file\r\nline");

    // Cut short by another program: the pages past the new end are gone from the mapping.
    ASSERT_EQ(::truncate(container.c_str(), 4096), 0);
    EXPECT_EQ(f->readAt(0, bytes.data(), bytes.size()), 0u);
    std::vector<DirEntry> entries;
    (*v)->list("\\", entries);
    (void)(*v)->damage();
    auto again = FatImageVolume::open(container);
    ASSERT_FALSE(again);
    EXPECT_NE(again.status.reason.find("ImageDisk image: track "), std::string::npos);
    EXPECT_NE(again.status.reason.find(" cut short"), std::string::npos) << again.status.reason;
}

TEST(SectorImage, BrokenContainersNameTheTrackOrRecord) {
    Bytes track = cat({{0x00, 37, 0, 2, 0}, {1, 2}, {2, 'A'}, {1}, filled(128, 'B')});
    Bytes cut(track.begin(), track.end() - 10);
    Bytes cqm(133, 0);
    cqm[0] = 'C';
    cqm[1] = 'Q';
    cqm[2] = 0x14;
    cqm[3] = 0x00; // 512 bytes a sector
    cqm[4] = 0x02;
    cqm[16] = 9; // 9 sectors a track, 2 heads, 40 cylinders
    cqm[18] = 2;
    cqm[90] = 40;
    cqm[91] = 40;
    auto sealed = [](Bytes b) {
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i + 1 < 133; ++i)
            sum = static_cast<std::uint8_t>(sum + b[i]);
        b[132] = static_cast<std::uint8_t>(-sum);
        return b;
    };
    // 20 tracks and a half of zeros: cylinder 10 is cut short.
    Bytes cqmCut = sealed(cqm);
    for (int i = 0; i < 41; ++i) {
        const std::uint16_t n = static_cast<std::uint16_t>(-2304);
        cqmCut.insert(cqmCut.end(),
                      {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0});
    }
    Bytes badSum = sealed(cqm);
    badSum[20] ^= 1;
    struct Case {
        Bytes file;
        const char* message;
    } cases[] = {
        {imd({cut}), "ImageDisk image: track 37 cut short"},
        {imd({{0x00, 3, 1, 1}}), "ImageDisk image: track 3 side 1 cut short"},
        {imd({cat({{0x00, 4, 0, 1, 9}, {1}, {1}})}),
         "ImageDisk image: track 4 has sector size code 9"},
        {imd({cat({{0x00, 5, 0, 1, 0}, {1}, {9}})}),
         "ImageDisk image: track 5 has sector record type 9"},
        {imd({cat({{0x00, 8, 0, 2, 0xFF}, {1, 2}, {0x80, 0x00, 0x00, 0x00}})}),
         "ImageDisk image: track 8 has a sector of 0 bytes"},
        {imd({cat({{0x07, 6, 0, 0, 0}})}), "ImageDisk image: track 6 has mode 7"},
        {imd({}), "ImageDisk image: no sectors"},
        {Bytes{'I', 'M', 'D', ' ', '1'}, "ImageDisk image: the comment has no end"},
        {cqmCut, "CopyQM image: track 10 cut short"},
        {badSum, "CopyQM image: header checksum wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = readSectorContainer(c.file);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.status.reason, c.message);
    }
}

TEST(SectorImage, TeleDiskCutShortIsNamedAndAForeignVolumeIsRefused) {
    REQUIRE_DSKTRANS();
    TempDir dir;
    Bytes td = readAll(dsktrans(dir, makeFloppy(dir), "tele"));
    Bytes cut(td.begin(), td.begin() + static_cast<std::ptrdiff_t>(td.size() / 2));
    auto r = readSectorContainer(cut);
    ASSERT_FALSE(r);
    EXPECT_NE(r.status.reason.find("TeleDisk image: track "), std::string::npos);
    EXPECT_NE(r.status.reason.find(" cut short"), std::string::npos);

    // A container whose disk holds no FAT volume is refused as a raw image would be.
    std::string img = dir.file("blank.img");
    writeAll(img, Bytes(737280, 0xE5));
    auto v = FatImageVolume::open(dsktrans(dir, img, "imd"));
    ASSERT_FALSE(v);
    EXPECT_NE(v.status.reason.find("ImageDisk image: not a FAT12/FAT16 volume"), std::string::npos)
        << v.status.reason;
}
