#pragma once
// The -lh5- compressor: LZSS over an 8 KB window, coded in blocks, each with
// its own static Huffman tables. The parse is lazy: the longest match is taken
// unless one starting a byte or two later is longer still. (Searching the
// cheapest path through all matches saves some 2-3 % more, but costs five times
// the time, more than the goal of writing as fast as gzip -6 allows.)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BitWriter.h"
#include "MatchFinder.h"

namespace unlha {

class Lh5Encoder {
public:
    Lh5Encoder();
    ~Lh5Encoder();

    // Encodes data[history, size) as whole blocks; data[0, history) is what came
    // before (only its last window is used). out receives the bits, unpadded, so
    // that the pieces of one member can be joined. Returns false, with out left
    // empty, when the coded blocks would take more than bitLimit bits: data
    // that does not shrink is not worth writing out.
    bool Encode(const std::uint8_t* data, std::size_t history, std::size_t size, std::uint64_t bitLimit,
                BitString& out);

private:
    struct BlockCodes;

    void Parse(const std::uint8_t* data, std::size_t begin, std::size_t end);
    // Builds the block's codes and head, and returns the bits the whole block takes.
    std::uint64_t PrepareBlock(BlockCodes& block, std::size_t begin, std::size_t end) const;
    static void WriteHead(BitWriter& out, const BlockCodes& block, int cUsed, int pUsed);
    void WriteBlock(BitWriter& out, const BlockCodes& block) const;

    MatchFinder finder_;
    // The parse: a byte, or 256 + length - 3 with (distance - 1) << 16.
    std::vector<std::uint32_t> items_;
    std::vector<BlockCodes> blocks_;
};

}  // namespace unlha
