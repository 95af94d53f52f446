#pragma once
// Finds earlier occurrences of the string at a position within the -lh5-
// window, through chains of the positions that share a 3-byte hash.

#include <cstdint>
#include <vector>

namespace unlha {

struct Match {
    std::uint16_t length;    // 0: none
    std::uint16_t distance;  // 1 .. kMaxDistance
};

class MatchFinder {
public:
    static constexpr unsigned kMinLength = 3;
    static constexpr unsigned kMaxLength = 256;
    // The window is 8 KB; one position less keeps every chain link apart from
    // the one being written.
    static constexpr unsigned kMaxDistance = 8191;

    // Looks at most maxChain earlier positions per search, and stops at a match
    // of niceLength.
    MatchFinder(unsigned maxChain, unsigned niceLength);

    // Starts on a new buffer; nothing earlier is ever found again.
    void Begin(const std::uint8_t* data, std::uint32_t size);

    // Adds position i to its chain.
    void Insert(std::uint32_t i) {
        if (i + kMinLength > size_) return;
        const std::uint32_t pos = base_ + i;
        std::uint32_t& head = head_[Hash(data_ + i)];
        chain_[pos & (kSlots - 1)] = head;
        head = pos;
    }

    // Adds position i and returns its longest match (the nearest of equal ones)
    // longer than `atLeast`, searching less when `atLeast` is already good.
    Match Find(std::uint32_t i, unsigned atLeast);

private:
    static constexpr int kHashBits = 15;
    static constexpr std::uint32_t kSlots = 8192;  // power of two above kMaxDistance

    static std::uint32_t Hash(const std::uint8_t* p) {
        const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        return (v * 0x9E3779B1u) >> (32 - kHashBits);
    }

    const unsigned maxChain_;
    const unsigned niceLength_;
    std::vector<std::uint32_t> head_;   // by hash: newest position, or 0
    std::vector<std::uint32_t> chain_;  // by position mod kSlots: the one before it
    const std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    // Positions are counted across buffers, with a gap of more than a window
    // between them, so that old entries fall out of reach without clearing.
    std::uint32_t base_ = 0;
};

}  // namespace unlha
