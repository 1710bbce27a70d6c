// The index of a box file, kept in the user's cache: the box's distinct names bucketed by
// extension and its distinct comments, each with the entries that have it, and the
// trigrams of the comments; so that Find reads only the entries that can be hits. It is
// used only while the box file is exactly the one it was made from, and every entry it
// points at is matched against the query as the scan matches it, so that it never gives
// other hits than the scan.
#pragma once

#include "listings/find.h"
#include "listings/query.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace floppex {

/// Where the index of the box at boxPath is kept: $XDG_CACHE_HOME/floppex/index/ (default
/// ~/.cache/floppex/index/), under the box's file name and a hash of its absolute path.
std::string boxIndexPath(const std::string& boxPath);

struct IndexBuild {
    enum class Kind { Built, Extended, Current };
    Kind kind = Kind::Built;
    int disks = 0;
    int addedDisks = 0; ///< Extended: the disks added to the index
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0; ///< the index file's size
};

/// Makes the index of the box at boxPath in indexPath: extends the index there when the
/// box only gained disks since it was made, leaves it when it is current, else builds it
/// anew. A box that is not a readable box file of the current format gets no index; an
/// index that cannot be written is WriteError, and only that.
Result<IndexBuild> buildBoxIndex(const std::string& boxPath, const std::string& indexPath);

/// The index made in memory, for the tests: the bytes buildBoxIndex would write.
Result<std::vector<std::uint8_t>> indexBytesOf(const std::string& boxPath);

enum class IndexFind {
    Done,      ///< every hit was delivered
    Stopped,   ///< deliver stopped the run
    NotUsable, ///< no current index, or the query is one the index cannot narrow: nothing
               ///< was delivered, the box is to be scanned
    Damaged,   ///< the box could not be read where the index points (it changed in place):
               ///< the hits before were delivered
};

/// When the index is used: whenever it narrows the query, or only when reading what it
/// points at is quicker than scanning the box (NotUsable otherwise).
enum class IndexUse { Always, WhenQuicker };

/// Finds in the box at boxPath through its index at indexPath. The hits reach work.deliver
/// in batches, in search order, as findInBoxFileParallel gives them. Each disk is matched
/// in the code page matcher gives it, as the scan matches it.
IndexFind findWithIndex(const std::string& boxPath, const std::string& indexPath,
                        const Query& query, const QueryMatcher& matcher, FileFindWork& work,
                        IndexUse use = IndexUse::WhenQuicker);

} // namespace floppex
