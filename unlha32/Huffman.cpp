#include "Huffman.h"

#include <algorithm>
#include <vector>

namespace unlha {
namespace {

// Code lengths of an unlimited Huffman code for frequencies sorted ascending
// (two queues: the leaves in order, and the joined nodes, which come out in
// order of weight by themselves). Returns the longest length.
int BuildLengths(const std::vector<std::uint32_t>& weight, std::vector<int>& length) {
    const int n = static_cast<int>(weight.size());
    std::vector<std::uint64_t> joined(n - 1);
    std::vector<int> leafParent(n), joinedParent(n - 1);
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
    std::vector<int> depth(n - 1);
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
    std::vector<int> symbols;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0) symbols.push_back(s);
    }
    const int used = static_cast<int>(symbols.size());
    if (used < 2) return used;
    std::stable_sort(symbols.begin(), symbols.end(),
                     [&](int a, int b) { return freq[a] < freq[b]; });
    std::vector<std::uint32_t> weight(used);
    for (int i = 0; i < used; ++i) weight[i] = freq[symbols[i]];
    std::vector<int> length(used);
    // Too deep a tree is rare (it takes Fibonacci-like counts); flattening the
    // counts until the tree fits costs next to nothing in size.
    while (BuildLengths(weight, length) > maxBits) {
        for (auto& w : weight) w = (w >> 1) | 1;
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
