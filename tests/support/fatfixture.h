// FAT images for the tests, made by the real tools (mtools, dosfstools), and the few
// byte patches that damage them on purpose.
#pragma once

#include "support/shell.h"
#include "support/tempdir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace floppex::test {

struct ShellResult {
    int code = -1;
    std::string out;
};

/// Runs a shell command with mtools' drive checks off; stdout and stderr together.
inline ShellResult shell(const std::string& command) {
    std::string cmd = "MTOOLS_SKIP_CHECK=1 " + command + " 2>&1";
    ShellResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline bool haveTool(const std::string& name) {
    return shell("command -v " + name + " >/dev/null").code == 0;
}

inline bool haveFatTools() {
    for (const char* t : {"mformat", "mcopy", "mmd", "mattrib", "mlabel", "mdir", "fsck.fat"})
        if (!haveTool(t)) return false;
    return true;
}

#define REQUIRE_FAT_TOOLS()                                                                        \
    do {                                                                                           \
        if (!::floppex::test::haveFatTools()) GTEST_SKIP() << "mtools or dosfstools missing";      \
    } while (0)

/// mtools on an image: "mcopy", "-m host ::NAME" and the like.
inline ShellResult mtool(const std::string& image, const std::string& tool,
                         const std::string& args) {
    return shell(tool + " -i " + shellQuote(image) + " " + args);
}

/// The label as `mlabel -s` shows it: the text after "Volume label is ", or "" for none.
inline std::string mlabelShows(const std::string& image) {
    ShellResult r = mtool(image, "mlabel", "-s ::");
    const std::string tag = " Volume label is ";
    auto at = r.out.find(tag);
    if (at == std::string::npos) return "";
    std::string s = r.out.substr(at + tag.size());
    auto nl = s.find('\n');
    s = s.substr(0, nl);
    auto abbr = s.find(" (abbr=");
    return abbr == std::string::npos ? s : s.substr(0, abbr);
}

/// `fsck.fat -n` passes (exit 0) on the image.
inline ShellResult fsckCheck(const std::string& image) {
    return shell("fsck.fat -n " + shellQuote(image));
}

/// Free bytes as `mdir` reports them ("1 457 664 bytes free"), or -1.
inline long long mdirFreeBytes(const std::string& image) {
    ShellResult r = mtool(image, "mdir", "-a ::");
    auto at = r.out.rfind(" bytes free");
    if (at == std::string::npos) return -1;
    auto start = r.out.rfind('\n', at);
    std::string digits;
    for (std::size_t i = start == std::string::npos ? 0 : start; i < at; ++i)
        if (r.out[i] >= '0' && r.out[i] <= '9') digits += r.out[i];
    return digits.empty() ? -1 : std::stoll(digits);
}

inline std::uint16_t le16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

/// Sets one entry of a FAT12 table that starts at fatOffset.
inline void setFat12(std::vector<std::uint8_t>& b, std::size_t fatOffset, std::uint32_t cluster,
                     std::uint16_t value) {
    std::size_t at = fatOffset + cluster + cluster / 2;
    if (cluster & 1) {
        b[at] = static_cast<std::uint8_t>((b[at] & 0x0F) | ((value << 4) & 0xF0));
        b[at + 1] = static_cast<std::uint8_t>(value >> 4);
    } else {
        b[at] = static_cast<std::uint8_t>(value);
        b[at + 1] = static_cast<std::uint8_t>((b[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
    }
}

/// The first cluster of the root-directory entry whose 11-byte name is name11.
inline std::uint16_t rootEntryCluster(const std::vector<std::uint8_t>& b, std::size_t rootOffset,
                                      std::size_t entries, const std::string& name11) {
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t at = rootOffset + i * 32;
        if (std::string(reinterpret_cast<const char*>(&b[at]), 11) == name11)
            return le16At(b, at + 26);
    }
    return 0;
}

// A 1.44 MB floppy as mformat lays it out: one boot sector, two FATs of 9 sectors,
// 224 root entries (14 sectors), data from sector 33, clusters of one sector.
inline constexpr std::size_t kFloppyFatOffset = 512;
inline constexpr std::size_t kFloppyRootOffset = std::size_t{19} * 512;
inline constexpr std::size_t kFloppyRootEntries = 224;
inline constexpr std::size_t kFloppyDataOffset = std::size_t{33} * 512;

/// A host file of size bytes: a repeating pattern that shows misplaced reads.
inline std::vector<std::uint8_t> patternBytes(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = static_cast<std::uint8_t>((i * 131 + std::size_t{seed} * 7 + i / 512) & 0xFF);
    return v;
}

} // namespace floppex::test
