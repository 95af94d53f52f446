#pragma once
// Bits packed most significant first, as the -lh5- stream wants them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace unlha {

// A run of bits: whole bytes, the last one filled from its top bit down.
struct BitString {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bitCount = 0;
};

class BitWriter {
public:
    explicit BitWriter(BitString& out) : out_(out) { out_.bytes.clear(); out_.bitCount = 0; }

    // Appends the low `count` bits of value (count <= 32).
    void Put(int count, std::uint32_t value) {
        acc_ = (acc_ << count) | (value & ((std::uint64_t{1} << count) - 1));
        pending_ += count;
        if (pending_ >= 32) {
            // Four bytes at a time: fewer trips than one byte at a time.
            pending_ -= 32;
            const auto word = static_cast<std::uint32_t>(acc_ >> pending_);
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                           static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            out_.bytes.insert(out_.bytes.end(), bytes, bytes + 4);
            out_.bitCount += 32;
        }
    }

    // Appends a run of bits written before.
    void Append(const BitString& bits) {
        const std::size_t whole = bits.bitCount / 8;
        for (std::size_t i = 0; i < whole; ++i) Put(8, bits.bytes[i]);
        if (const int rest = static_cast<int>(bits.bitCount % 8)) Put(rest, bits.bytes[whole] >> (8 - rest));
    }

    // Writes the bits still held, padding the last byte with zeros.
    void Finish() {
        out_.bitCount += static_cast<unsigned>(pending_);
        for (; pending_ >= 8; pending_ -= 8) out_.bytes.push_back(static_cast<std::uint8_t>(acc_ >> (pending_ - 8)));
        if (pending_ > 0) out_.bytes.push_back(static_cast<std::uint8_t>(acc_ << (8 - pending_)));
        pending_ = 0;
        acc_ = 0;
    }

private:
    BitString& out_;
    std::uint64_t acc_ = 0;
    int pending_ = 0;
};

// Joins bit strings end to end into whole bytes, whatever their bit lengths.
class BitJoiner {
public:
    // Appends the bits; complete bytes go to out.
    void Append(const BitString& bits, std::vector<std::uint8_t>& out);
    // The last partial byte, zero-padded, if any.
    void Finish(std::vector<std::uint8_t>& out);

private:
    std::uint8_t partial_ = 0;
    int partialBits_ = 0;
};

}  // namespace unlha
