// The sidecar of a storage box: an SQLite database beside the box file ("main.box.meta")
// holding each disk's facts under its title. The box file stays as it always was; a box
// without its sidecar only lacks these extras, and a sidecar whose disk was changed by a
// program that does not know it is set aside disk by disk, never applied to another disk.
#pragma once

#include "catalogue/records.h"
#include "platform/atomicfile.h"
#include "platform/result.h"

#include <functional>
#include <map>
#include <string>

namespace floppex {

/// The sidecar's path for a box path: the box path with ".meta" added.
std::string sidecarPath(const std::string& boxPath);

/// How the sidecar files a disk: its title without trailing blanks, A-Z and a-z folded.
std::string sidecarKey(std::string_view title);

/// Reads the sidecar beside box.path into box.facts, each disk's facts to the record with
/// its title. A missing sidecar gives nothing; one that cannot be read gives nothing and
/// the reason in box.sidecarProblem.
void loadSidecar(StorageBox& box);

/// Brings the sidecar beside box.path in step with the box as it was just saved, in one
/// transaction: the changed facts written, retitled disks moved, deleted disks' facts
/// removed. The sidecar is replaced whole, as the box is (its folder synced now, or through
/// later); it is created only when there is something to keep and removed when it keeps
/// nothing. On failure the sidecar stays as it was and the reason is returned (and left in
/// box.sidecarProblem).
Status syncSidecar(StorageBox& box, DirectorySyncs* later = nullptr);

/// syncSidecar in two steps, so that a save can write its box between them: prepare()
/// works out what the sidecar must hold and writes it beside the sidecar as a temporary
/// (changing neither the box nor the sidecar); commit() puts it in place and records that
/// in the box, as syncSidecar does. A write destroyed or aborted before its commit leaves
/// no trace.
class SidecarWrite {
public:
    void prepare(StorageBox& box);
    /// The temporary's flush begins along with that of the next file committed through
    /// syncs (the box's), instead of in commit().
    void flushAlong(DirectorySyncs& syncs);
    Status commit(StorageBox& box, DirectorySyncs* later = nullptr);
    void abort();

private:
    // Nothing to do; the facts recorded as stored (the file holds them already); the file
    // written or removed; or the reason it cannot be.
    enum class Step { Nothing, Keep, Write, Remove, Failed };
    Step m_step = Step::Nothing;
    Status m_status;
    std::string m_path;
    AtomicFileWriter m_file;
};

/// The code pages chosen for the disks of a box, by sidecarKey of their titles.
using DiskCodePages = std::map<std::string, int, std::less<>>;
/// Those kept in the sidecar beside the box file at boxPath, read without the box (for
/// what reads a box file piece by piece); nothing when there is no readable sidecar.
DiskCodePages readSidecarCodePages(const std::string& boxPath);

/// The facts of a disk of the box that still describe its record, or nullptr.
const DiskFacts* factsOf(const StorageBox& box, const DiskRecord& disk);

/// The code page chosen for a disk, 0 for none. It belongs to the disk under its title, so
/// it outlasts a change of the record by a program that does not know the sidecar.
int codePageOf(const StorageBox& box, const DiskRecord& disk);

/// The code page a disk's names are read in: its own, else fallback.
inline int effectiveCodePage(const StorageBox& box, const DiskRecord& disk, int fallback) {
    const int own = codePageOf(box, disk);
    return own != 0 ? own : fallback;
}

/// The facts of a disk to change: marked changed, taken over from the sidecar or new,
/// and stamped with the record's dates and entry count.
DiskFacts& changeFacts(StorageBox& box, const DiskRecord& disk);

} // namespace floppex
