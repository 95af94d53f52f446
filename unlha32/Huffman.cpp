#include "Huffman.h"

#include <algorithm>

namespace unlha {
namespace {

// Code lengths of an unlimited Huffman code for frequencies sorted ascending
// (two queues: the leaves in order, and the joined nodes, which come out in
// order of weight by themselves). Returns the longest length.
int BuildLengths(const std::uint32_t* weight, int n, int* length) {
    std::uint64_t joined[kMaxSymbols];
    int leafParent[kMaxSymbols], joinedParent[kMaxSymbols];
    int leaf = 0, next = 0;
    auto takeSmallest = [&](int node, std::uint64_t& sum) {
        if (leaf < n && (next >= node || weight[leaf] <= joined[next])) {
            sum += weight[leaf];
            leafParent[leaf++] = node;
        } else {
            sum += joined[next];
            joinedParent[next++] = node;
        }
    };
    for (int node = 0; node < n - 1; ++node) {
        std::uint64_t sum = 0;
        takeSmallest(node, sum);
        takeSmallest(node, sum);
        joined[node] = sum;
    }
    // Depths from the root (the last joined node) down.
    int depth[kMaxSymbols];
    depth[n - 2] = 0;
    for (int node = n - 3; node >= 0; --node) depth[node] = depth[joinedParent[node]] + 1;
    int longest = 0;
    for (int i = 0; i < n; ++i) {
        length[i] = depth[leafParent[i]] + 1;
        longest = std::max(longest, length[i]);
    }
    return longest;
}

}  // namespace

int HuffmanLengths(const std::uint32_t* freq, int count, int maxBits, std::uint8_t* lengths) {
    // Frequency above symbol in one number: sorted, the symbols of equal
    // frequency stay in their order.
    std::uint64_t byFrequency[kMaxSymbols];
    int used = 0;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0) byFrequency[used++] = std::uint64_t{freq[s]} << 32 | static_cast<std::uint32_t>(s);
    }
    if (used < 2) return used;
    std::sort(byFrequency, byFrequency + used);
    int symbols[kMaxSymbols], length[kMaxSymbols];
    std::uint32_t weight[kMaxSymbols];
    for (int i = 0; i < used; ++i) {
        symbols[i] = static_cast<int>(byFrequency[i] & 0xFFFFFFFF);
        weight[i] = static_cast<std::uint32_t>(byFrequency[i] >> 32);
    }
    // Too deep a tree is rare (it takes Fibonacci-like counts); flattening the
    // counts until the tree fits costs next to nothing in size.
    while (BuildLengths(weight, used, length) > maxBits) {
        for (int i = 0; i < used; ++i) weight[i] = (weight[i] >> 1) | 1;
    }
    for (int i = 0; i < used; ++i) lengths[symbols[i]] = static_cast<std::uint8_t>(length[i]);
    return used;
}

void HuffmanCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
    unsigned perLength[17] = {};
    for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    unsigned nextCode[17] = {};
    unsigned code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + perLength[len - 1]) << 1;
        nextCode[len] = code;
    }
    for (int s = 0; s < count; ++s) {
        codes[s] = lengths[s] ? static_cast<std::uint16_t>(nextCode[lengths[s]]++) : 0;
    }
}

}  // namespace unlha
