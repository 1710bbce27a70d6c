// Damaged sectors of an mtools floppy mapped through its FAT: a dumper's fill text in a raw
// image, and sectors an ImageDisk file marks unreadable, deleted or missing.
#include "platform/fatimage.h"
#include "support/fatfixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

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

constexpr char kFill[] = "-=[BAD SECTOR]=-";

void fillSector(Bytes& image, std::size_t sector) {
    for (std::size_t i = 0; i < 512; ++i)
        image[sector * 512 + i] = static_cast<std::uint8_t>(kFill[i % 16]);
}

// A 1.44 MB floppy with two reserved sectors: the boot sector, a spare one, two FATs of nine
// sectors, the root (sectors 20-33), data from sector 34 in clusters of one sector.
// README.TXT fills clusters 2-5 (sectors 34-37), DOCS/ is cluster 6 (sector 38),
// DOCS/LONG.TXT clusters 7-27 (sectors 39-59).
struct Floppy {
    TempDir dir;
    std::string path = dir.file("f.img");
    static constexpr std::size_t kData = 34;
    Floppy() {
        std::string small(2000, 'r');
        std::string big;
        for (int i = 0; i < 10240 / 16; ++i)
            big += kFill; // the fill text as a file's contents: no damage
        EXPECT_EQ(mtool(path, "mformat", "-C -f 1440 -R 2 -v DAMAGE ::").code, 0);
        EXPECT_EQ(
            mtool(path, "mcopy", shellQuote(dir.write("r.txt", small)) + " ::README.TXT").code, 0);
        EXPECT_EQ(mtool(path, "mmd", "::DOCS").code, 0);
        EXPECT_EQ(
            mtool(path, "mcopy", shellQuote(dir.write("l.txt", "x" + big)) + " ::DOCS/LONG.TXT")
                .code,
            0);
    }
    std::vector<DiskDamage> damage() {
        auto v = FatImageVolume::open(path);
        EXPECT_TRUE(v) << v.status.reason;
        return v ? (*v)->damage() : std::vector<DiskDamage>{};
    }
};

// An ImageDisk file of a raw 1.44 MB image: one record a track, sector types as given.
Bytes toImageDisk(const Bytes& raw, const std::map<std::size_t, std::uint8_t>& types) {
    std::string header = "IMD 1.18: test\x1A";
    Bytes out(header.begin(), header.end());
    for (std::size_t track = 0; track < 160; ++track) {
        out.insert(out.end(), {3, static_cast<std::uint8_t>(track / 2),
                               static_cast<std::uint8_t>(track % 2), 18, 2});
        for (std::uint8_t id = 1; id <= 18; ++id)
            out.push_back(id);
        for (std::size_t s = 0; s < 18; ++s) {
            const std::size_t sector = track * 18 + s;
            auto it = types.find(sector);
            const std::uint8_t type = it == types.end() ? 1 : it->second;
            out.push_back(type);
            if (type == 0) continue;
            out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(sector * 512),
                       raw.begin() + static_cast<std::ptrdiff_t>(sector * 512 + 512));
        }
    }
    return out;
}

} // namespace

TEST(DamageMap, FillTextIsMappedToWhatItHits) {
    REQUIRE_FAT_TOOLS();
    using A = DamageArea;
    const DamageCause F = DamageCause::Fill;
    struct Case {
        const char* what;
        std::vector<std::size_t> sectors;
        std::vector<DiskDamage> want;
    } cases[] = {
        {"sound: the fill text inside LONG.TXT starts one byte into its sectors", {}, {}},
        {"a file's cluster", {Floppy::kData + 3}, {{A::File, "\\README.TXT", F, 1}}},
        {"two clusters of one file count together",
         {Floppy::kData + 6, Floppy::kData + 20},
         {{A::File, "\\DOCS\\LONG.TXT", F, 2}}},
        // What the directory held is lost with it: LONG.TXT's clusters count as free.
        {"a folder's cluster", {Floppy::kData + 4}, {{A::Directory, "\\DOCS\\", F, 1}}},
        {"the root", {25}, {{A::Directory, "\\", F, 1}}},
        {"free space", {2000}, {{A::FreeSpace, "", F, 1}}},
        {"a reserved sector", {1}, {{A::BootSector, "", F, 1}}},
        // The first FAT's first sector holds every chain of this small disk.
        {"the first FAT",
         {2},
         {{A::Fat, "", F, 1},
          {A::Fat, "\\README.TXT", F, 1},
          {A::Fat, "\\DOCS\\", F, 1},
          {A::Fat, "\\DOCS\\LONG.TXT", F, 1}}},
        {"the second FAT's copy is not read: only the sector is told", {11}, {{A::Fat, "", F, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Floppy f;
        Bytes b = readAll(f.path);
        for (std::size_t s : c.sectors)
            fillSector(b, s);
        writeAll(f.path, b);
        EXPECT_EQ(f.damage(), c.want);
    }
}

TEST(DamageMap, ContainerMarksAreDamageAndMissingTracksToo) {
    REQUIRE_FAT_TOOLS();
    Floppy f;
    Bytes raw = readAll(f.path);
    // Type 0: not read; 5: a data error; 3: deleted data; and the last track left out.
    std::map<std::size_t, std::uint8_t> types = {
        {Floppy::kData + 0, 0}, {Floppy::kData + 8, 5}, {Floppy::kData + 9, 3}};
    // (sector 34 is README.TXT's first, 42 and 43 lie in LONG.TXT)
    Bytes imd = toImageDisk(raw, types);
    const std::size_t lastTrack = 18 * (512 + 1) + 5 + 18;
    imd.resize(imd.size() - lastTrack);
    std::string path = f.dir.file("f.imd");
    writeAll(path, imd);
    auto v = FatImageVolume::open(path);
    ASSERT_TRUE(v) << v.status.reason;
    using A = DamageArea;
    using C = DamageCause;
    std::vector<DiskDamage> want = {
        {A::File, "\\README.TXT", C::Missing, 1},
        {A::File, "\\DOCS\\LONG.TXT", C::DataError, 1},
        {A::File, "\\DOCS\\LONG.TXT", C::Deleted, 1},
        {A::FreeSpace, "", C::Missing, 18},
    };
    EXPECT_EQ((*v)->damage(), want);
    // What could be read still reads as the raw image does.
    std::vector<DirEntry> a, b;
    ASSERT_TRUE((*v)->list("\\DOCS\\", b));
    auto r = FatImageVolume::open(f.path);
    ASSERT_TRUE(r && (*r)->list("\\DOCS\\", a));
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[0].name, b[0].name);
}
