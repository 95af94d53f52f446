#include "Utf8Cut.h"

namespace velko {

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Back off over continuation bytes (10xxxxxx) to the start of the character
    // that would be cut; a character is at most four bytes.
    std::size_t cut = maxBytes;
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) --cut;
    return text.substr(0, cut);
}

}  // namespace velko
