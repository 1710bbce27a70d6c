// The adaptive Huffman tree of the LZSS packing that "advanced compression" TeleDisk images
// use: the window and code sizes, and the tree that both ends of the packing keep in step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace floppex {

namespace lzhuf {
inline constexpr int kWindow = 4096;
inline constexpr int kLookahead = 60;
/// Matches are at least this long plus one.
inline constexpr int kThreshold = 2;
/// Symbols: the 256 literals, then match lengths kThreshold + 1 .. kLookahead.
inline constexpr int kSymbols = 256 - kThreshold + kLookahead;
inline constexpr int kTable = kSymbols * 2 - 1;
inline constexpr int kRoot = kTable - 1;
inline constexpr unsigned kMaxFreq = 0x8000;
} // namespace lzhuf

/// The tree starts balanced; after each symbol its count grows and the tree is reordered,
/// and when the root's count reaches kMaxFreq all counts are halved.
class LzhufTree {
public:
    LzhufTree();
    /// Where a walk down starts: the first of the root's two children.
    int root() const { return m_son[lzhuf::kRoot]; }
    /// The node a bit leads to from an inner node.
    int child(int node, int bit) const { return m_son[node + bit]; }
    static bool isLeaf(int node) { return node >= lzhuf::kTable; }
    static int symbolOf(int leaf) { return leaf - lzhuf::kTable; }
    /// The bits that lead from the root to a symbol, first bit first.
    std::vector<int> code(int symbol) const;
    void update(int symbol);

private:
    void rebuild();
    unsigned m_freq[lzhuf::kTable + 1] = {};
    int m_parent[lzhuf::kTable + lzhuf::kSymbols] = {};
    int m_son[lzhuf::kTable] = {};
};

} // namespace floppex
