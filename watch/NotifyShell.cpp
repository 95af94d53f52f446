#include "NotifyShell.h"

namespace velko {

std::string TipFieldText(std::string_view tip) {
    if (tip.size() <= kTipFieldBytes) return std::string(tip);
    // Back off over continuation bytes (10xxxxxx) to the start of the character
    // that would be cut.
    std::size_t end = kTipFieldBytes;
    while (end > 0 && (static_cast<unsigned char>(tip[end]) & 0xC0) == 0x80) --end;
    return std::string(tip.substr(0, end));
}

}  // namespace velko
