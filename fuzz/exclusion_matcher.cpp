// Exclusion patterns against paths. The input's lines up to the first empty
// line are patterns, the lines after it paths below a source "/src/" (a
// folder's ending in "/"). Beyond not crashing, every compiled pattern must
// keep the rules the walks rely on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExclusionPattern.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string_view Name(std::string_view relative) {
    if (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::pair<std::string_view, velko::ExclusionPattern>> patterns;
    std::size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        velko::PatternFault fault = velko::PatternFault::None;
        std::optional<velko::ExclusionPattern> pattern = velko::ExclusionPattern::Compile(lines[i], &fault);
        Require(pattern.has_value() == (fault == velko::PatternFault::None));
        if (pattern) patterns.emplace_back(lines[i], std::move(*pattern));
    }
    for (++i; i < lines.size(); ++i) {
        const std::string_view relative = lines[i];
        if (relative.empty() || relative.front() == '/') continue;
        const bool isFolder = relative.back() == '/';
        const std::string path = "/src/" + std::string(relative);
        const std::string_view name = Name(relative);
        for (const auto& [text, pattern] : patterns) {
            const bool asFile = pattern.Matches(path, relative, false);
            // A folder-only pattern never takes a file; no pattern takes a
            // file that it would not take as a folder.
            if (text.back() == '/') Require(!asFile);
            Require(!asFile || pattern.Matches(path, relative, true));
            // A pattern of a name alone looks at nothing but the name.
            if (text.find('/') == std::string_view::npos && !name.empty()) {
                const std::string elsewhere = "/other/place/" + std::string(name);
                Require(pattern.Matches(path, relative, isFolder) ==
                        pattern.Matches(elsewhere, elsewhere.substr(7), isFolder));
            }
        }
        // The pattern made for one dropped path takes that path.
        if (relative.find("//") == std::string_view::npos) {
            const std::optional<velko::ExclusionPattern> exact =
                velko::ExclusionPattern::Compile(velko::PatternForPath(path, isFolder));
            Require(exact && exact->Matches(path, relative, isFolder));
        }
    }
    return 0;
}
