// The magic bytes of flux dumps and other systems' disk images.
#include "platform/foreignimage.h"

#include "platform/atomicfile.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace floppex {

namespace {

// Recognises images that cannot be read as disks by their opening bytes and, for DMK and Amiga,
// the file's exact size as well. The path overload reads the start of a regular file and passes it
// on with the full size; the span overload tries the formats in turn and returns the first match,
// or std::nullopt. The texts in a result point at string literals, so they outlive the bytes
// examined.
constexpr std::string_view kFlux = "flux image: convert it to a sector image first";

bool startsWith(std::span<const std::uint8_t> b, std::string_view magic) {
    return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

bool contains(std::span<const std::uint8_t> b, std::string_view text) {
    return std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end();
}

// DMK has no magic: its 16-byte header must say exactly how long the file is.
bool isDmk(std::span<const std::uint8_t> b, std::uint64_t size) {
    if (b.size() < 16 || (b[0] != 0x00 && b[0] != 0xFF)) return false;
    for (std::size_t i = 5; i < 12; ++i)
        if (b[i] != 0) return false;
    const std::uint64_t tracks = b[1];
    const std::uint64_t trackLength = b[2] | (b[3] << 8);
    const std::uint64_t sides = (b[4] & 0x10) ? 1 : 2;
    // For example, 40 tracks of 0x1900 (6400) bytes on two sides need a file of 16 + 40 * 6400 * 2
    // = 512016 bytes.
    return tracks >= 1 && tracks <= 96 && trackLength >= 0x80 && trackLength <= 0x4000 &&
           size == 16 + tracks * trackLength * sides;
}

} // namespace

std::optional<ForeignImage> recogniseForeignImage(std::span<const std::uint8_t> b,
                                                  std::uint64_t fileSize) {
    if (startsWith(b, "SCP") && b.size() >= 16) return ForeignImage{"SuperCard Pro", kFlux, true};
    if (startsWith(b, "HXCPICFE") || startsWith(b, "HXCHFEV3"))
        return ForeignImage{"HxC", kFlux, true};
    // A stream file opens with an out-of-band block (0x0D) of the board's information.
    if (b.size() >= 4 && b[0] == 0x0D && b[1] == 0x04 &&
        (contains(b, "KryoFlux") || contains(b, "host_date=")))
        return ForeignImage{"KryoFlux stream", kFlux, true};
    if (isDmk(b, fileSize)) return ForeignImage{"DMK", kFlux, true};
    // Three letters could open any text file, so the size must match too. The fourth byte of
    // "KICK" is a letter, well above 7, hence its exemption from that test.
    if ((startsWith(b, "DOS") || startsWith(b, "KICK")) && b.size() >= 4 &&
        (b[3] <= 7 || startsWith(b, "KICK")) && (fileSize == 901120 || fileSize == 1802240))
        return ForeignImage{"Amiga", "Amiga disk: not a FAT volume", false};
    if (b.size() >= 10 && b[0] == 0x0E && b[1] == 0x0F && b[2] == 0 && b[3] >= 9 && b[3] <= 11 &&
        b[4] == 0 && b[5] <= 1)
        return ForeignImage{"Atari MSA", "Atari MSA image: convert it to a raw image first", false};
    return std::nullopt;
}

std::optional<ForeignImage> recogniseForeignImage(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the S_ISREG test then
    // turns it away.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::uint8_t start[kForeignImageSniffBytes];
    const std::size_t n = preadFully(fd.get(), 0, start, sizeof start);
    // A short file fills only n bytes, so the rest of the uninitialised buffer stays out of the
    // span.
    return recogniseForeignImage(std::span(start, n), static_cast<std::uint64_t>(st.st_size));
}

} // namespace floppex
