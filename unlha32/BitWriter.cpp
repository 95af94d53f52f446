/*
 * Joins bit strings whose lengths need not be multiples of 8. partial_ holds the 0 to 7 leftover
 * bits at its top, and partialBits_ counts them.
 */
#include "BitWriter.h"

namespace unlha {

void BitJoiner::Append(const BitString& bits, std::vector<std::uint8_t>& out) {
    const std::size_t wholeBytes = bits.bitCount / 8;
    const int rest = static_cast<int>(bits.bitCount % 8);
    // When the output is byte-aligned, whole bytes are copied as they are, and the last partial
    // byte becomes the new leftover.
    if (partialBits_ == 0) {
        out.insert(out.end(), bits.bytes.begin(), bits.bytes.begin() + wholeBytes);
        partial_ = rest ? bits.bytes[wholeBytes] : 0;
        partialBits_ = rest;
        return;
    }
    const int shift = partialBits_;
    out.reserve(out.size() + wholeBytes + 1);
    for (std::size_t i = 0; i < wholeBytes; ++i) {
        const std::uint8_t b = bits.bytes[i];
        // The top bits of each byte complete the leftover, and its low shift bits become the next
        // leftover.
        out.push_back(static_cast<std::uint8_t>(partial_ | (b >> shift)));
        partial_ = static_cast<std::uint8_t>(b << (8 - shift));
    }
    if (rest == 0) return;
    const std::uint8_t last = bits.bytes[wholeBytes];
    partial_ = static_cast<std::uint8_t>(partial_ | (last >> shift));
    // With 5 leftover bits and 4 new ones, the top 3 of last complete a byte, and 5 + 4 - 8 = 1
    // bit stays over.
    if (shift + rest >= 8) {
        out.push_back(partial_);
        partial_ = static_cast<std::uint8_t>(last << (8 - shift));
        partialBits_ = shift + rest - 8;
    } else {
        partialBits_ = shift + rest;
    }
}

void BitJoiner::Finish(std::vector<std::uint8_t>& out) {
    // The leftover bits already sit at the top of the byte, so the padding is the zeros below
    // them.
    if (partialBits_ > 0) out.push_back(partial_);
    partial_ = 0;
    partialBits_ = 0;
}

}  // namespace unlha
