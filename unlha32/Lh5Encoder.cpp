#include "Lh5Encoder.h"

#include <algorithm>

#include "Huffman.h"

namespace unlha {
namespace {

// Alphabets of the -lh5- stream: bytes and match lengths (NC), the code lengths
// of that table (NT), and the position classes (NP); and the widths of the
// counts that precede each table.
constexpr int NC = 256 + MatchFinder::kMaxLength - MatchFinder::kMinLength + 1;
static_assert(NC <= kMaxSymbols);
constexpr int NT = 19;
constexpr int NP = 14;
constexpr int CBIT = 9;
constexpr int TBIT = 5;
constexpr int PBIT = 4;
constexpr int kMaxCodeLength = 16;

// Tuning, weighed on text: how hard the match finder looks, up to which length
// a match is checked against those starting one byte and two bytes later, and
// beyond which distance a 3-byte match costs more than its three bytes.
constexpr unsigned kMaxChain = 128;
constexpr unsigned kNiceLength = 128;
constexpr unsigned kLazyLength = 64;
constexpr unsigned kSecondLookLength = 16;
constexpr unsigned kFarForShortest = 512;
// After this many bytes in a row without a match, the parse searches only
// every second position, then every third, and so on up to every 33rd: data
// that does not repeat (compressed or encrypted files) passes quickly, and a
// match found again brings the search back to every position.
constexpr unsigned kMissesPerStep = 64;
constexpr unsigned kMaxSkip = 32;
// Symbols per block: below the 65536 its count can say; blocks are cut at
// roughly this size, often enough for the codes to follow the data.
constexpr std::size_t kBlockItems = 16384;

// A position (distance - 1) is sent as its class, the number of its significant
// bits, followed by those bits without the leading one.
int PositionClass(unsigned position) {
    return position ? 32 - __builtin_clz(position) : 0;
}

// One entry of the sequence that sends the byte-and-length code lengths.
struct LengthToken {
    std::uint8_t symbol;
    std::uint8_t extraBits;
    std::uint16_t extra;
};

// Code lengths as the stream sends them: lengths 1..16 as symbols 3..18, runs of
// zeros as symbols 0 (one), 1 (3..18, 4 more bits) and 2 (20.., 9 more bits).
int LengthTokens(const std::uint8_t* len, int n, LengthToken* tokens) {
    int count = 0;
    for (int i = 0; i < n;) {
        if (len[i] != 0) {
            tokens[count++] = {static_cast<std::uint8_t>(len[i++] + 2), 0, 0};
            continue;
        }
        int run = 0;
        while (i < n && len[i] == 0) ++i, ++run;
        if (run <= 2) {
            while (run-- > 0) tokens[count++] = {0, 0, 0};
        } else if (run <= 18) {
            tokens[count++] = {1, 4, static_cast<std::uint16_t>(run - 3)};
        } else if (run == 19) {
            tokens[count++] = {0, 0, 0};
            tokens[count++] = {1, 4, 15};
        } else {
            tokens[count++] = {2, CBIT, static_cast<std::uint16_t>(run - 20)};
        }
    }
    return count;
}

int TrimmedCount(const std::uint8_t* len, int n) {
    while (n > 0 && len[n - 1] == 0) --n;
    return n;
}

// The small tables (position classes, and the lengths of the length code): each
// length in 3 bits, 7 and more as 111 and a run of ones closed by a zero. After
// the third entry of a table with a `gap` position, 2 bits skip up to 3 zeros.
void WriteSmallTable(BitWriter& out, const std::uint8_t* len, int size, int countBits, int gap) {
    const int n = TrimmedCount(len, size);
    out.Put(countBits, n);
    for (int i = 0; i < n;) {
        const int k = len[i++];
        if (k <= 6) {
            out.Put(3, k);
        } else {
            out.Put(k - 3, (1u << (k - 3)) - 2);
        }
        if (i == gap) {
            int zeros = 0;
            while (i < std::min(n, gap + 3) && len[i] == 0) ++i, ++zeros;
            out.Put(2, zeros);
        }
    }
}

// A table with fewer than two symbols in use is sent as a zero count and the
// one symbol, which then takes no bits at all.
int SingleSymbol(const std::uint32_t* freq, int n) {
    for (int s = 0; s < n; ++s)
        if (freq[s]) return s;
    return 0;
}

}  // namespace

struct Lh5Encoder::BlockCodes {
    std::size_t begin, end;
    std::uint32_t cFreq[NC], pFreq[NP];
    std::uint8_t cLen[NC], pLen[NP];
    std::uint16_t cCode[NC], pCode[NP];
    BitString head;  // the item count and the tables, as they go before the items
};

Lh5Encoder::Lh5Encoder() : finder_(kMaxChain, kNiceLength) {}

Lh5Encoder::~Lh5Encoder() = default;

bool Lh5Encoder::Encode(const std::uint8_t* data, std::size_t history, std::size_t size,
                        std::uint64_t bitLimit, BitString& out) {
    finder_.Begin(data, static_cast<std::uint32_t>(size));
    const std::size_t from = history > MatchFinder::kMaxDistance ? history - MatchFinder::kMaxDistance : 0;
    for (std::size_t i = from; i < history; ++i) finder_.Insert(static_cast<std::uint32_t>(i));
    Parse(data, history, size);
    blocks_.resize((items_.size() + kBlockItems - 1) / kBlockItems);
    std::uint64_t bits = 0;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        bits += PrepareBlock(blocks_[b], b * kBlockItems, std::min(items_.size(), (b + 1) * kBlockItems));
        if (bits > bitLimit) {
            out.bytes.clear();
            out.bitCount = 0;
            return false;
        }
    }
    BitWriter writer(out);
    out.bytes.reserve(bits / 8 + 8);
    for (const BlockCodes& block : blocks_) WriteBlock(writer, block);
    writer.Finish();
    return true;
}

void Lh5Encoder::Parse(const std::uint8_t* data, std::size_t begin, std::size_t end) {
    items_.clear();
    auto find = [&](std::size_t i, unsigned atLeast) {
        return i < end ? finder_.Find(static_cast<std::uint32_t>(i), atLeast) : Match{0, 0};
    };
    std::size_t i = begin;
    unsigned misses = 0;
    Match match = find(i, 0);
    while (i < end) {
        if (match.length < MatchFinder::kMinLength ||
            (match.length == MatchFinder::kMinLength && match.distance > kFarForShortest)) {
            const std::size_t step = 1 + std::min(++misses / kMissesPerStep, kMaxSkip);
            const std::size_t next = std::min(end, i + step);
            while (i < next) items_.push_back(data[i++]);
            match = find(i, 0);
            continue;
        }
        misses = 0;
        std::size_t inserted = i + 1;
        if (match.length < kLazyLength) {
            // A match one or two bytes later may be longer by more than the bytes
            // it skips: then those go alone.
            const Match next = find(i + 1, match.length);
            if (next.length > match.length) {
                items_.push_back(data[i++]);
                match = next;
                continue;
            }
            inserted = i + 2;
            if (match.length < kSecondLookLength) {
                const Match second = find(i + 2, match.length + 1);
                if (second.length > match.length + 1) {
                    items_.push_back(data[i++]);
                    items_.push_back(data[i++]);
                    match = second;
                    continue;
                }
                inserted = i + 3;
            }
        }
        items_.push_back((256u + match.length - MatchFinder::kMinLength) |
                         (static_cast<std::uint32_t>(match.distance - 1) << 16));
        i += match.length;
        for (; inserted < i; ++inserted) finder_.Insert(static_cast<std::uint32_t>(inserted));
        match = find(i, 0);
    }
}

std::uint64_t Lh5Encoder::PrepareBlock(BlockCodes& block, std::size_t begin, std::size_t end) const {
    block.begin = begin;
    block.end = end;
    std::fill(std::begin(block.cFreq), std::end(block.cFreq), 0u);
    std::fill(std::begin(block.pFreq), std::end(block.pFreq), 0u);
    std::uint64_t positionBits = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned c = items_[i] & 0xFFFF;
        ++block.cFreq[c];
        if (c < 256) continue;
        const int cls = PositionClass(items_[i] >> 16);
        ++block.pFreq[cls];
        if (cls > 1) positionBits += static_cast<unsigned>(cls - 1);
    }
    const int cUsed = HuffmanLengths(block.cFreq, NC, kMaxCodeLength, block.cLen);
    const int pUsed = HuffmanLengths(block.pFreq, NP, kMaxCodeLength, block.pLen);
    HuffmanCodes(block.cLen, NC, block.cCode);
    HuffmanCodes(block.pLen, NP, block.pCode);
    BitWriter head(block.head);
    WriteHead(head, block, cUsed, pUsed);
    head.Finish();
    std::uint64_t bits = block.head.bitCount + positionBits;
    for (int s = 0; s < NC; ++s) bits += std::uint64_t{block.cFreq[s]} * block.cLen[s];
    for (int s = 0; s < NP; ++s) bits += std::uint64_t{block.pFreq[s]} * block.pLen[s];
    return bits;
}

void Lh5Encoder::WriteHead(BitWriter& out, const BlockCodes& block, int cUsed, int pUsed) {
    const std::uint8_t* const cLen = block.cLen;
    out.Put(16, static_cast<std::uint32_t>(block.end - block.begin));
    if (cUsed >= 2) {
        const int n = TrimmedCount(cLen, NC);
        LengthToken tokens[NC];
        const int tokenCount = LengthTokens(cLen, n, tokens);
        std::uint32_t tFreq[NT] = {};
        for (int i = 0; i < tokenCount; ++i) ++tFreq[tokens[i].symbol];
        std::uint8_t tLen[NT];
        std::uint16_t tCode[NT];
        if (HuffmanLengths(tFreq, NT, kMaxCodeLength, tLen) >= 2) {
            WriteSmallTable(out, tLen, NT, TBIT, 3);
        } else {
            out.Put(TBIT, 0);
            out.Put(TBIT, SingleSymbol(tFreq, NT));
        }
        HuffmanCodes(tLen, NT, tCode);
        out.Put(CBIT, n);
        for (int i = 0; i < tokenCount; ++i) {
            const LengthToken& t = tokens[i];
            out.Put(tLen[t.symbol], tCode[t.symbol]);
            out.Put(t.extraBits, t.extra);
        }
    } else {
        out.Put(TBIT, 0);
        out.Put(TBIT, 0);
        out.Put(CBIT, 0);
        out.Put(CBIT, SingleSymbol(block.cFreq, NC));
    }
    if (pUsed >= 2) {
        WriteSmallTable(out, block.pLen, NP, PBIT, -1);
    } else {
        out.Put(PBIT, 0);
        out.Put(PBIT, SingleSymbol(block.pFreq, NP));
    }
}

void Lh5Encoder::WriteBlock(BitWriter& out, const BlockCodes& block) const {
    const std::uint8_t* const cLen = block.cLen;
    const std::uint8_t* const pLen = block.pLen;
    out.Append(block.head);
    for (std::size_t i = block.begin; i < block.end; ++i) {
        const std::uint32_t item = items_[i];
        const unsigned c = item & 0xFFFF;
        out.Put(cLen[c], block.cCode[c]);
        if (c < 256) continue;
        const unsigned position = item >> 16;
        const int cls = PositionClass(position);
        out.Put(pLen[cls], block.pCode[cls]);
        if (cls > 1) out.Put(cls - 1, position);
    }
}

}  // namespace unlha
