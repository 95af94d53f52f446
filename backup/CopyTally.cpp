/*
 * Formats a copy tally as one log line.
 */
#include "CopyTally.h"

#include <cstdio>

namespace velko {
namespace {

// 18796 as "18,796".
std::string Grouped(std::int64_t number) {
    std::string digits = std::to_string(number);
    // Commas go in from the right so earlier indices stay valid; "18796" gets one at 2, and a
    // leading minus raises the bound so "-123" stays unchanged.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

std::string CopySummary(const CopyTally& tally) {
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(tally.bytesWritten) / 1e6);
    return "コピー " + Grouped(tally.copied) + " 件 (" + megabytes + " MB)、共有 " + Grouped(tally.shared) + " 件";
}

}  // namespace velko
