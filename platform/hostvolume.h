// A host directory seen as the root of a DOS disk: 8.3 names (the real short names on a
// vfat mount, generated NAME~N.EXT forms elsewhere), DOS attributes, packed dates.
#pragma once

#include "platform/uniquefd.h"
#include "platform/volume.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace floppex {

/// Short names of one directory: the DOS name each host name is listed under. Names that
/// are valid 8.3 names keep their characters (upper case, as DOS stores them); every other
/// name gets NAME~N.EXT, unique within the directory. The result depends only on the set of
/// names, so the same directory contents always give the same short names.
/// hostNames are Windows-1252; the result is in the same order.
std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames);

/// True when name (Windows-1252) is a valid 8.3 name as it stands, letter case aside.
bool isValidShortName(std::string_view name);

class HostVolume : public Volume {
public:
    /// root is a host directory path; it is opened when first needed.
    explicit HostVolume(std::string root);
    ~HostVolume() override;
    HostVolume(const HostVolume&) = delete;
    HostVolume& operator=(const HostVolume&) = delete;

    std::string description() const override { return m_root; }
    bool ready() override;
    std::int64_t freeBytes() override;
    bool list(std::string_view dosPath, std::vector<DirEntry>& out) override;
    std::unique_ptr<VolumeFile> open(std::string_view dosPath, std::string_view name) override;
    /// Opens relative to a copy of the directory's descriptor, shared by the openers of one
    /// directory while any of them lives.
    FileOpener opener(std::string_view dosPath, std::string_view name) override;
    /// Counts from the directory entries' types alone, without a stat for every entry.
    long countEntries(std::string_view dosPath, int maxLevels) override;

    /// Whether the root lies on a vfat mount (real short names and attributes are used).
    bool onVfat();

private:
    struct Dir {
        std::string hostPath; // relative to the root, "" for the root itself
        // A subdirectory's, open while in the small cache of open directories; the root's
        // is m_rootFd, kept until the volume goes.
        UniqueFd fd;
        // Short name (upper case) -> host name, sorted by short name.
        std::vector<std::pair<std::string, std::string>> names;
        bool listed = false;
        std::list<Dir*>::iterator lru; // its place in m_open while fd is open
        // A duplicate of the descriptor held by the openers handed out for this directory.
        std::weak_ptr<const UniqueFd> openerFd;
    };

    int rootFd();
    Dir* resolveDir(std::string_view dosPath);
    Dir* findDir(std::string_view dosPath);
    Dir* childDir(Dir& parent, const std::string& parentKey, std::string_view shortName);
    int dirFd(Dir& d);
    int heldFd(const Dir& d) const;
    void rememberOpen(Dir& d);
    void touch(Dir& d);
    bool readDir(Dir& d, std::vector<DirEntry>* out);
    bool readDirVfat(Dir& d, int fd, std::vector<DirEntry>* out);
    const std::string* hostNameOf(const Dir& d, std::string_view shortName) const;

    std::string m_root;
    UniqueFd m_rootFd;
    int m_vfat = -1;                             // unknown, 0 no, 1 yes
    std::unordered_map<std::string, Dir> m_dirs; // key: upper-case DOS path ("\", "\A\")
    std::list<Dir*> m_open; // directories holding an fd, least recently used first
    // The directory resolved last, under the path it was asked for (Dirs never move).
    std::string m_lastPath;
    Dir* m_lastDir = nullptr;
};

} // namespace floppex
