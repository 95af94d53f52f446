#pragma once
// One exclusion pattern, in the forms users know from .gitignore:
//   *  any run of characters but "/"     ?  one character but "/"
//   [abc] [a-z] [!a-z]  one character of a set   \  the next character as it stands
//   **  as a whole step: any number of folders
// A trailing "/" makes a pattern match folders only. A pattern without any
// other "/" matches an entry's name at any depth; one that begins with "/" is
// matched against the entry's full path; any other against its path below the
// source. Matching is case-sensitive and counts UTF-8 characters, not bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

enum class PatternFault {
    None,
    UnclosedSet,     // "[" without its "]"
    ReversedRange,   // "[z-a]"
    TrailingEscape,  // "\" with nothing after it
    SlashAlone,      // "/", which would name no entry at all
    EmptyStep,       // "a//b"
};

class ExclusionPattern {
public:
    // A pattern that cannot be read gives nothing and its fault.
    static std::optional<ExclusionPattern> Compile(std::string_view text, PatternFault* fault = nullptr);

    // path is the entry's full path, relative the same below its source; a
    // folder's may end in "/".
    bool Matches(std::string_view path, std::string_view relative, bool isFolder) const;

private:
    struct Range {
        char32_t low, high;
    };
    struct Token {
        enum Kind { Character, AnyCharacter, AnyRun, Set } kind = Character;
        char32_t character = 0;     // for Character
        std::vector<Range> ranges;  // for Set
        bool negated = false;       // for Set

        bool Accepts(char32_t c) const;
    };
    struct Step {
        bool anyFolders = false;  // "**"
        bool literal = true;      // only Characters: compared as bytes
        std::string text;         // the literal step's bytes
        std::vector<Token> tokens;

        bool Matches(std::string_view name) const;
    };
    enum class Anchor { Name, Source, Root };

    static PatternFault CompileStep(std::string_view text, bool wholeStepWildcard, Step& step);
    bool MatchesSteps(std::string_view path) const;

    Anchor anchor_ = Anchor::Name;
    bool foldersOnly_ = false;
    std::vector<Step> steps_;
};

// Blank rows of the list are no patterns: empty, or blanks only.
bool IsBlankPattern(std::string_view text);

// The pattern that matches exactly this one absolute path: its wildcards and
// escapes, and a trailing blank, taken as they stand; "/" at the end for a folder.
std::string PatternForPath(std::string_view path, bool isFolder);

}  // namespace velko
