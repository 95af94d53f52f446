#pragma once
// The CRC-16 of LHA archives (polynomial 0x8005, bits reflected, start 0), used
// both for member data and for level-2 headers.

#include <cstddef>
#include <cstdint>

namespace unlha {

class Crc16 {
public:
    void Update(const std::uint8_t* data, std::size_t size);
    std::uint16_t Value() const { return value_; }

    static std::uint16_t Of(const std::uint8_t* data, std::size_t size) {
        Crc16 crc;
        crc.Update(data, size);
        return crc.Value();
    }

private:
    std::uint16_t value_ = 0;
};

}  // namespace unlha
