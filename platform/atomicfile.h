// Writing a whole file so that a crash or a full disk never leaves it half written: an
// unnamed temporary file beside the target, flushed, named and renamed over it only when
// complete. A save killed in the moment between naming and renaming leaves a hidden
// ".NAME.XXXXXXXX.part" behind, which the next save of that file removes.
#pragma once

#include "platform/result.h"
#include "platform/uniquefd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace floppex {

/// Folders whose new names are made durable together: a save that renames several files
/// into one folder (a box and its sidecar) waits for the disk once for all of them.
/// flush() syncs each folder once; the destructor flushes what is left.
class AtomicFileWriter;
class DirectorySyncs {
public:
    DirectorySyncs() = default;
    ~DirectorySyncs() { flush(); }
    DirectorySyncs(const DirectorySyncs&) = delete;
    DirectorySyncs& operator=(const DirectorySyncs&) = delete;

    void add(const std::string& dir);
    void flush();

    /// A written file whose flush to the disk begins with that of the next file committed
    /// through this one, so that the two waits overlap (two files flushed at once share the
    /// file system's journal commit). The writer must outlive this object or that commit.
    void flushAlong(AtomicFileWriter& writer) { m_along.push_back(&writer); }
    /// Begins those flushes but committing's own; AtomicFileWriter::commit calls it before
    /// its flush.
    void beginFlushesAlong(const AtomicFileWriter* committing);

private:
    std::vector<std::string> m_dirs;
    std::vector<AtomicFileWriter*> m_along;
};

/// The status codes of a write: InitError (the file cannot be made), WriteError (the disk is
/// full), AccessError (any other failure); the reason is the system's explanation, in lower
/// case ("read-only file system", "permission denied"). With later, the rename's folder is
/// left to later's flush instead of being synced at once.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           DirectorySyncs* later = nullptr);

/// The same for a file that must not exist yet: it is put in place only where no file of
/// its name is, so one that exists, or appears meanwhile, is never replaced (then the
/// status is AccessError with the reason of EEXIST, "file exists").
Status writeNewFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// Where a write to path lands: a symbolic link is followed to its target (a dangling
/// link's target is what gets created); a loop of links is an error, and so is a link that
/// another user made in a sticky folder everyone may write (kForeignLinkReason), unless the
/// folder is that user's.
Result<std::string> resolveWriteTarget(const std::string& path);
inline constexpr const char* kForeignLinkReason =
    "it is a link that another user made in a shared folder, which is not followed";

/// The same in pieces: open() makes the temporary file, write() appends, commit() flushes
/// and renames it over the target (syncing its folder now, or through later); a writer
/// destroyed without commit() leaves no trace.
/// A target that exists and is not a regular file (a device, a FIFO) is written in place,
/// never replaced; a directory, or a file without write permission, is refused.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    Status open(const std::string& path);
    Status write(std::span<const std::uint8_t> bytes);
    /// Puts the file in place; with Replace::No only where no file of its name is.
    enum class Replace { Yes, No };
    /// With later, the rename's folder is left to later's flush instead of synced at once.
    Status commit(Replace replace = Replace::Yes, DirectorySyncs* later = nullptr);
    Status commit(DirectorySyncs* later) { return commit(Replace::Yes, later); }
    void abort();
    /// Begins flushing what was written to the disk on a thread of its own, so that the
    /// wait overlaps another file's (two files flushed at once share the file system's
    /// journal commit). commit() waits for it and takes its failure as its own; a write
    /// after it is flushed by commit() itself.
    void syncAhead();

private:
    enum class Mode { Unnamed, Named, InPlace };
    void holdTemp();
    int waitAhead();
    int m_fd = -1;
    std::thread m_ahead;
    int m_aheadErr = 0;     // the flush ahead's errno, read once m_ahead is joined
    bool m_flushed = false; // all written is on the disk (a flush ahead ended well)
    UniqueFd m_hold;        // the temporary's lock, until its rename
    Mode m_mode = Mode::Unnamed;
    std::string m_target;
    std::string m_dir;
    std::string m_temp; // the temporary's name while it has one
};

/// Removes the temporaries of target (a path whose links are followed already) that writers
/// killed between naming and renaming them left behind; those of live writers stay.
void removeStaleTemporaries(const std::string& target);

/// The permission bits a new file gets: 0666 less the umask.
unsigned newFileMode();

/// The system's explanation of an error number, starting in lower case as it stands after
/// a colon in a message.
std::string errorText(int err);

/// pread that retries on interruption and short reads; returns the bytes read (fewer only
/// at the end of the file or on an error).
std::size_t preadFully(int fd, std::uint64_t offset, void* buffer, std::size_t n);

/// Reads a whole file; std::nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);
/// The same with the reason when it cannot be read (errno text, or "is a directory").
Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path);

} // namespace floppex
