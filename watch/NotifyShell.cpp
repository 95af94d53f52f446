/*
 * Holds the one helper that fits tip text into the shell's fixed tip field.
 */
#include "NotifyShell.h"

#include "Utf8Cut.h"

namespace velko {

std::string TipFieldText(std::string_view tip) {
    return std::string(CutUtf8(tip, kTipFieldBytes));
}

}  // namespace velko
