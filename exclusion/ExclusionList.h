#pragma once
// The exclusion patterns of a run, compiled once when it starts; an entry is
// left out when any of them matches it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ExclusionPattern.h"

namespace velko {

class ExclusionList {
public:
    ExclusionList() = default;
    // Blank rows are skipped, and so is a row that cannot be compiled: the
    // settings check refuses those before any run.
    explicit ExclusionList(std::span<const std::string> rows);

    bool Empty() const { return patterns_.empty(); }
    // The rows that were compiled, as written.
    const std::vector<std::string>& Texts() const { return texts_; }

    // See ExclusionPattern::Matches.
    bool Excludes(std::string_view path, std::string_view relative, bool isFolder) const;

private:
    std::vector<ExclusionPattern> patterns_;
    std::vector<std::string> texts_;
};

}  // namespace velko
