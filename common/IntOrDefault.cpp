/*
 * Parses a decimal or hexadecimal integer by hand, returning the fallback on any stray character,
 * missing digits or a value outside 32 bits.
 */
#include "IntOrDefault.h"

namespace velko {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int32_t IntOrDefault(std::string_view text, std::int32_t fallback) {
    // Only spaces are skipped; a leading tab makes the text fail.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);
    if (text.empty()) return fallback;

    std::string_view digits;
    bool hex = false;
    // A "0" alone fails the two-character test and reads as decimal zero, while "0x" with no
    // digits after it gives the fallback.
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        hex = true;
        digits = text.substr(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        digits = text.substr(2);
    }
    if (hex) {
        if (digits.empty()) return fallback;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return fallback;
            value = value << 4 | static_cast<std::uint64_t>(d);
            // Checked after each digit, so the 64-bit value never overflows; "FFFFFFFF" passes and
            // comes out as -1 through the unsigned cast.
            if (value > 0xFFFFFFFFULL) return fallback;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return fallback;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        value = value * 10 + (c - '0');
        // 2147483648 is let through so that "-2147483648" fits; without a minus sign it is refused
        // once the sign is applied.
        if (value > 2147483648LL) return fallback;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return fallback;
    return static_cast<std::int32_t>(value);
}

}  // namespace velko
