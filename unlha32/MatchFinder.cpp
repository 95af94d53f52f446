#include "MatchFinder.h"

#include <algorithm>
#include <cstring>

namespace unlha {
namespace {

// Length of the common prefix of a and b, at most limit.
inline unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
    unsigned len = 0;
    while (len + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) return len + (__builtin_ctzll(x ^ y) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

inline std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

MatchFinder::MatchFinder(unsigned maxChain, unsigned niceLength)
    : maxChain_(maxChain),
      niceLength_(niceLength),
      head_(std::size_t{1} << kHashBits, 0),
      chain_(kSlots, 0) {}

void MatchFinder::Begin(const std::uint8_t* data, std::uint32_t size) {
    const std::uint32_t start = base_ + size_ + kMaxDistance + 1;
    if (base_ == 0 || start > 0xF0000000u - size) {
        // First use, or the position counter is running out: start over.
        std::fill(head_.begin(), head_.end(), 0);
        base_ = kMaxDistance + 1;
    } else {
        base_ = start;
    }
    data_ = data;
    size_ = size;
}

Match MatchFinder::Find(std::uint32_t i, unsigned atLeast) {
    Match best{0, 0};
    const unsigned limit = std::min<std::uint32_t>(kMaxLength, size_ - i);
    if (limit < kMinLength) return best;
    const std::uint8_t* const cur = data_ + i;
    const std::uint32_t pos = base_ + i;
    std::uint32_t& head = head_[Hash(cur)];
    std::uint32_t candidate = head;
    chain_[pos & (kSlots - 1)] = candidate;
    head = pos;

    unsigned bestLength = std::max(atLeast, kMinLength - 1);
    if (bestLength >= limit) return best;
    // A match already long enough needs a shorter look for a better one.
    unsigned chain = bestLength >= 8 ? maxChain_ / 4 + 1 : maxChain_;
    // Candidate 0 and anything from an earlier buffer lie beyond the window.
    while (pos - candidate <= kMaxDistance && chain-- > 0) {
        const std::uint8_t* const match = data_ + (candidate - base_);
        // Only a candidate that agrees at the two bytes that would make it
        // longer, and at its start, is worth comparing in full.
        if (Load16(match + bestLength - 1) == Load16(cur + bestLength - 1) && Load16(match) == Load16(cur)) {
            const unsigned len = CommonLength(match, cur, limit);
            if (len > bestLength) {
                bestLength = len;
                best = {static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(pos - candidate)};
                if (len >= niceLength_ || len == limit) break;
            }
        }
        candidate = chain_[candidate & (kSlots - 1)];
    }
    return best;
}

}  // namespace unlha
