#pragma once

#include <cstdint>
#include <string_view>

namespace velko {

// A text read as a signed 32-bit integer, or the fallback. Leading blanks are
// skipped; then an optional sign and decimal digits, or a hexadecimal marker
// ("$", "x", "X", "0x", "0X") and hex digits using all 32 bits. Nothing may
// follow the digits.
std::int32_t IntOrDefault(std::string_view text, std::int32_t fallback);

}  // namespace velko
