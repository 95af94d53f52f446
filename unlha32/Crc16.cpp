#include "Crc16.h"

#include <array>

namespace unlha {
namespace {

// Eight tables so that eight bytes are folded in per step: table k gives the
// effect of a byte followed by k zero bytes.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t[0][i] = static_cast<std::uint16_t>(crc);
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

void Crc16::Update(const std::uint8_t* p, std::size_t size) {
    unsigned crc = value_;
    for (; size >= 8; size -= 8, p += 8) {
        crc = kTables[7][(crc ^ p[0]) & 0xFF] ^ kTables[6][(crc >> 8) ^ p[1]] ^
              kTables[5][p[2]] ^ kTables[4][p[3]] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^
              kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; size > 0; --size, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    value_ = static_cast<std::uint16_t>(crc);
}

}  // namespace unlha
