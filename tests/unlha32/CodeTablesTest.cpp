// The checksum and the Huffman codes, on the cases the archives rarely meet.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Crc16.h"
#include "Huffman.h"

namespace unlha {
namespace {

TEST(Crc16, KnownValueAndPiecewiseUpdate) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc16::Of(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xBB3D);

    // Eight bytes at a time or one at a time, in pieces of any length: one result.
    std::mt19937 random(1);
    std::vector<std::uint8_t> data(1000);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    Crc16 whole, pieces;
    whole.Update(data.data(), data.size());
    for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step % 13 + 1) {
        pieces.Update(data.data() + at, std::min(step, data.size() - at));
    }
    EXPECT_EQ(whole.Value(), pieces.Value());
}

// The decoder rejects codes that are not complete, and cannot read codes over 16 bits.
void ExpectCompleteAndLimited(const std::vector<std::uint32_t>& freq) {
    std::vector<std::uint8_t> len(freq.size());
    HuffmanLengths(freq.data(), static_cast<int>(freq.size()), 16, len.data());
    double kraft = 0;
    for (std::size_t s = 0; s < freq.size(); ++s) {
        EXPECT_EQ(len[s] == 0, freq[s] == 0) << "symbol " << s;
        EXPECT_LE(len[s], 16) << "symbol " << s;
        if (len[s]) kraft += 1.0 / (1 << len[s]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // Canonical codes: no code is the beginning of another.
    std::vector<std::uint16_t> code(freq.size());
    HuffmanCodes(len.data(), static_cast<int>(freq.size()), code.data());
    for (std::size_t a = 0; a < freq.size(); ++a) {
        for (std::size_t b = 0; b < freq.size(); ++b) {
            if (a != b && len[a] && len[b] && len[a] <= len[b]) {
                EXPECT_NE(code[a], code[b] >> (len[b] - len[a])) << a << " prefixes " << b;
            }
        }
    }
}

TEST(Huffman, CodesAreCompleteAndAtMost16Bits) {
    // Fibonacci counts would make a tree 30 levels deep.
    std::vector<std::uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    ExpectCompleteAndLimited(fibonacci);

    std::vector<std::uint32_t> sparse(510, 0);
    sparse[3] = 5;
    sparse[509] = 1;
    ExpectCompleteAndLimited(sparse);

    std::vector<std::uint32_t> even(510, 7);
    ExpectCompleteAndLimited(even);
}

TEST(Huffman, OneSymbolInUseGetsNoBits) {
    // The stream sends such a table as the symbol alone.
    std::vector<std::uint32_t> freq(14, 0);
    freq[5] = 100;
    std::vector<std::uint8_t> len(14);
    EXPECT_EQ(HuffmanLengths(freq.data(), 14, 16, len.data()), 1);
    EXPECT_EQ(len[5], 0);
}

}  // namespace
}  // namespace unlha
