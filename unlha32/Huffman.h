#pragma once
// Huffman code lengths limited in depth, and the canonical codes the -lh5-
// decoder rebuilds from those lengths.

#include <cstdint>

namespace unlha {

// The largest alphabet a table may have.
constexpr int kMaxSymbols = 512;

// Gives every symbol (count <= kMaxSymbols) with a non-zero frequency a code
// length of at most maxBits and every other symbol 0. With two or more symbols
// in use the code is complete (the decoder rejects anything else); a single
// symbol in use gets length 0, as the stream sends such a table without
// lengths. Returns the number in use.
int HuffmanLengths(const std::uint32_t* freq, int count, int maxBits, std::uint8_t* lengths);

// Canonical codes: shorter codes first, codes of one length in symbol order.
void HuffmanCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes);

}  // namespace unlha
