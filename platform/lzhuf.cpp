// The packing of "advanced compression" TeleDisk images: LZSS over a 4 KB window whose
// literals and match lengths are coded by an adaptive Huffman tree, and whose match
// positions carry their upper six bits in a fixed prefix code.
#include "platform/lzhuf.h"
#include "platform/sectorimage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace floppex {

namespace {

using namespace lzhuf;

// The prefix code of a position's upper six bits: codes of 3 to 8 bits, shortest first.
struct PositionCode {
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> length{};
    PositionCode() {
        // How many upper values have codes of 3, 4, ... 8 bits; a code of len bits is the
        // first len bits of 2^(8 - len) of the byte values that start it.
        const int counts[] = {1, 3, 8, 12, 24, 16};
        int byte = 0, value = 0;
        for (int len = 3; len <= 8; ++len) {
            const int each = 1 << (8 - len);
            for (int k = 0; k < counts[len - 3]; ++k, ++value)
                for (int i = 0; i < each; ++i, ++byte) {
                    upper[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(value);
                    length[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(len);
                }
        }
    }
};

const PositionCode& positionCode() {
    static const PositionCode code;
    return code;
}

class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> in) : m_in(in) {}

    bool exhausted() const { return m_pos >= m_in.size() && m_bitCount == 0; }

    int bit() {
        if (m_bitCount == 0) {
            m_bits = m_pos < m_in.size() ? m_in[m_pos++] : 0;
            m_bitCount = 8;
        }
        --m_bitCount;
        return static_cast<int>((m_bits >> m_bitCount) & 1);
    }
    int byte() {
        int v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 1) | bit();
        return v;
    }

    int symbol() {
        int node = m_tree.root();
        while (!LzhufTree::isLeaf(node))
            node = m_tree.child(node, bit());
        const int c = LzhufTree::symbolOf(node);
        m_tree.update(c);
        return c;
    }

    int position() {
        const PositionCode& code = positionCode();
        int i = byte();
        const int upper = code.upper[static_cast<std::size_t>(i)] << 6;
        for (int j = code.length[static_cast<std::size_t>(i)] - 2; j > 0; --j)
            i = (i << 1) | bit();
        return upper | (i & 0x3F);
    }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    unsigned m_bits = 0;
    int m_bitCount = 0;
    LzhufTree m_tree;
};

} // namespace

LzhufTree::LzhufTree() {
    for (int i = 0; i < kSymbols; ++i) {
        m_freq[i] = 1;
        m_son[i] = i + kTable;
        m_parent[i + kTable] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
        m_freq[j] = m_freq[i] + m_freq[i + 1];
        m_son[j] = i;
        m_parent[i] = m_parent[i + 1] = j;
    }
    m_freq[kTable] = 0xFFFF;
    m_parent[kRoot] = 0;
}

std::vector<int> LzhufTree::code(int symbol) const {
    std::vector<int> bits;
    for (int k = m_parent[symbol + kTable]; k != kRoot; k = m_parent[k])
        bits.push_back(k & 1);
    return {bits.rbegin(), bits.rend()};
}

void LzhufTree::rebuild() {
    // Halve the leaves' counts and build the inner nodes again, in order of count.
    int j = 0;
    for (int i = 0; i < kTable; ++i)
        if (m_son[i] >= kTable) {
            m_freq[j] = (m_freq[i] + 1) / 2;
            m_son[j] = m_son[i];
            ++j;
        }
    for (int i = 0, k = kSymbols; k < kTable; i += 2, ++k) {
        const unsigned f = m_freq[i] + m_freq[i + 1];
        int at = k - 1;
        while (at > 0 && f < m_freq[at])
            --at;
        ++at;
        std::memmove(&m_freq[at + 1], &m_freq[at], sizeof m_freq[0] * (k - at));
        m_freq[at] = f;
        std::memmove(&m_son[at + 1], &m_son[at], sizeof m_son[0] * (k - at));
        m_son[at] = i;
    }
    for (int i = 0; i < kTable; ++i) {
        const int k = m_son[i];
        m_parent[k] = i;
        if (k < kTable) m_parent[k + 1] = i;
    }
}

void LzhufTree::update(int symbol) {
    if (m_freq[kRoot] == kMaxFreq) rebuild();
    int c = m_parent[symbol + kTable];
    do {
        const unsigned k = ++m_freq[c];
        if (k > m_freq[c + 1]) {
            // The counts rise along the nodes (the sentinel at kTable ends them), so the
            // last node counting less than k is found by halving.
            const int l = static_cast<int>(
                              std::lower_bound(m_freq + c + 1, m_freq + kTable + 1, k) - m_freq) -
                          1;
            m_freq[c] = m_freq[l];
            m_freq[l] = k;
            const int i = m_son[c];
            m_parent[i] = l;
            if (i < kTable) m_parent[i + 1] = l;
            const int j = m_son[l];
            m_son[l] = i;
            m_parent[j] = c;
            if (j < kTable) m_parent[j + 1] = c;
            m_son[c] = j;
            c = l;
        }
        c = m_parent[c];
    } while (c != 0);
}

std::vector<std::uint8_t> unpackTeleDiskLzhuf(std::span<const std::uint8_t> packed,
                                              std::size_t maxBytes) {
    std::vector<std::uint8_t> out;
    Decoder d(packed);
    std::array<std::uint8_t, kWindow> window;
    window.fill(' ');
    int r = kWindow - kLookahead;
    while (out.size() < maxBytes && !d.exhausted()) {
        const int c = d.symbol();
        if (c < 256) {
            out.push_back(static_cast<std::uint8_t>(c));
            window[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(c);
            r = (r + 1) & (kWindow - 1);
            continue;
        }
        const int from = (r - d.position() - 1) & (kWindow - 1);
        const int length = c - 255 + kThreshold;
        for (int k = 0; k < length && out.size() < maxBytes; ++k) {
            const std::uint8_t b = window[static_cast<std::size_t>((from + k) & (kWindow - 1))];
            out.push_back(b);
            window[static_cast<std::size_t>(r)] = b;
            r = (r + 1) & (kWindow - 1);
        }
    }
    return out;
}

} // namespace floppex
