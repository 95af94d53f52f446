/*
 * Compiles the settings rows into patterns once, keeping each compiled row's text alongside, and
 * excludes an entry as soon as one pattern matches it.
 */
#include "ExclusionList.h"

#include <algorithm>

namespace velko {

ExclusionList::ExclusionList(std::span<const std::string> rows) {
    for (const std::string& row : rows) {
        if (IsBlankPattern(row)) continue;
        if (std::optional<ExclusionPattern> pattern = ExclusionPattern::Compile(row)) {
            patterns_.push_back(std::move(*pattern));
            // Texts stay index-aligned with the patterns because both are pushed only together.
            texts_.push_back(row);
        }
    }
}

bool ExclusionList::Excludes(std::string_view path, std::string_view relative, bool isFolder) const {
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const ExclusionPattern& pattern) { return pattern.Matches(path, relative, isFolder); });
}

}  // namespace velko
