#include "ExclusionPattern.h"

#include <algorithm>

namespace velko {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The character at i, moving i past it. A byte that begins no valid UTF-8
// sequence is a character of its own (Linux names may hold any bytes), kept
// apart from every real character.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                         : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length > 1 && i + length <= text.size()) {
        char32_t c = lead & (0x7F >> length);
        std::size_t k = 1;
        for (; k < length && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80; ++k)
            c = c << 6 | (text[i + k] & 0x3F);
        if (k == length) {
            i += length;
            return c;
        }
    }
    ++i;
    return length == 1 ? lead : 0x110000 + lead;
}

// Trailing blanks are dropped unless escaped, as .gitignore does: a blank
// typed after a pattern is never meant.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        std::size_t escapes = 0;
        while (escapes + 1 < text.size() && text[text.size() - 2 - escapes] == '\\') ++escapes;
        if (escapes % 2 == 1) break;
        text.remove_suffix(1);
    }
    return text;
}

// The last step of a path, without a trailing "/".
std::string_view LastStep(std::string_view path) {
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == kNone ? path : path.substr(slash + 1);
}

// The step of path that begins at or after from, skipping empty ones; from
// becomes the position after it. Empty when the path has no more steps.
std::string_view TakeStep(std::string_view path, std::size_t& from) {
    while (from < path.size() && path[from] == '/') ++from;
    const std::size_t begin = from;
    const std::size_t end = std::min(path.find('/', begin), path.size());
    from = end;
    return path.substr(begin, end - begin);
}

}  // namespace

bool IsBlankPattern(std::string_view text) {
    return text.find_first_not_of(" \t") == kNone;
}

std::string PatternForPath(std::string_view path, bool isFolder) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::string pattern;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '*' || c == '?' || c == '[' || c == '\\' || (c == ' ' && i + 1 == path.size())) pattern += '\\';
        pattern += c;
    }
    if (isFolder && pattern != "/") pattern += '/';
    return pattern;
}

bool ExclusionPattern::Token::Accepts(char32_t c) const {
    switch (kind) {
        case Character: return c == character;
        case AnyCharacter: return true;
        case AnyRun: return false;
        case Set: break;
    }
    const bool inSet = std::any_of(ranges.begin(), ranges.end(),
                                   [c](const Range& r) { return c >= r.low && c <= r.high; });
    return inSet != negated;
}

// The usual wildcard match with one point to go back to: a later "*" can take
// whatever an earlier one could, so only the last one needs trying again.
bool ExclusionPattern::Step::Matches(std::string_view name) const {
    if (literal) return name == text;
    std::size_t t = 0, p = 0;
    std::size_t starToken = kNone, starText = 0;
    while (t < name.size()) {
        if (p < tokens.size() && tokens[p].kind == Token::AnyRun) {
            starToken = ++p;
            starText = t;
            continue;
        }
        std::size_t next = t;
        const char32_t c = NextCharacter(name, next);
        if (p < tokens.size() && tokens[p].Accepts(c)) {
            ++p;
            t = next;
        } else if (starToken != kNone) {
            NextCharacter(name, starText);
            p = starToken;
            t = starText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::AnyRun) ++p;
    return p == tokens.size();
}

PatternFault ExclusionPattern::CompileStep(std::string_view text, bool wholeStepWildcard, Step& step) {
    if (text.empty()) return PatternFault::EmptyStep;
    if (wholeStepWildcard && text == "**") {
        step.anyFolders = true;
        step.literal = false;
        return PatternFault::None;
    }
    for (std::size_t i = 0; i < text.size();) {
        Token token;
        if (text[i] == '*') {
            token.kind = Token::AnyRun;
            ++i;
        } else if (text[i] == '?') {
            token.kind = Token::AnyCharacter;
            ++i;
        } else if (text[i] == '[') {
            token.kind = Token::Set;
            ++i;
            if (i < text.size() && text[i] == '!') {
                token.negated = true;
                ++i;
            }
            // A "]" first in the set is one of its characters.
            bool first = true;
            for (;;) {
                if (i == text.size()) return PatternFault::UnclosedSet;
                if (text[i] == ']' && !first) break;
                first = false;
                if (text[i] == '\\' && ++i == text.size()) return PatternFault::UnclosedSet;
                Range range{};
                range.low = range.high = NextCharacter(text, i);
                if (i + 1 < text.size() && text[i] == '-' && text[i + 1] != ']') {
                    ++i;
                    if (text[i] == '\\' && ++i == text.size()) return PatternFault::UnclosedSet;
                    range.high = NextCharacter(text, i);
                    if (range.high < range.low) return PatternFault::ReversedRange;
                }
                token.ranges.push_back(range);
            }
            ++i;
        } else {
            if (text[i] == '\\' && ++i == text.size()) return PatternFault::TrailingEscape;
            token.character = NextCharacter(text, i);
        }
        step.literal = step.literal && token.kind == Token::Character;
        step.tokens.push_back(std::move(token));
    }
    if (step.literal) {
        // Escapes resolved: the step's own bytes.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\') ++i;
            step.text += text[i];
        }
        step.tokens.clear();
    }
    return PatternFault::None;
}

std::optional<ExclusionPattern> ExclusionPattern::Compile(std::string_view text, PatternFault* fault) {
    PatternFault found = PatternFault::None;
    const auto refuse = [&](PatternFault why) -> std::optional<ExclusionPattern> {
        if (fault) *fault = why;
        return std::nullopt;
    };
    text = WithoutTrailingBlanks(text);
    ExclusionPattern pattern;
    if (!text.empty() && text.back() == '/') {
        // An escaped "/" is no step separator, but a name holds none anyway.
        pattern.foldersOnly_ = true;
        text.remove_suffix(1);
    }
    if (text.empty()) return refuse(PatternFault::SlashAlone);
    if (text.front() == '/') {
        pattern.anchor_ = Anchor::Root;
        text.remove_prefix(1);
        if (text.empty()) return refuse(PatternFault::SlashAlone);
    } else if (text.find('/') != kNone) {
        pattern.anchor_ = Anchor::Source;
    }
    const bool wholeStepWildcard = pattern.anchor_ != Anchor::Name;
    for (std::size_t begin = 0;;) {
        const std::size_t end = std::min(text.find('/', begin), text.size());
        Step step;
        found = CompileStep(text.substr(begin, end - begin), wholeStepWildcard, step);
        if (found != PatternFault::None) return refuse(found);
        pattern.steps_.push_back(std::move(step));
        if (end == text.size()) break;
        begin = end + 1;
    }
    // A trailing "**" stands for what lies inside, not for the folder itself.
    if (pattern.steps_.back().anyFolders) {
        Step anyName;
        CompileStep("*", false, anyName);
        pattern.steps_.insert(pattern.steps_.end() - 1, std::move(anyName));
    }
    if (fault) *fault = PatternFault::None;
    return pattern;
}

// The same one point to go back to as in a step, with path steps for
// characters and "**" for "*".
bool ExclusionPattern::MatchesSteps(std::string_view path) const {
    std::size_t at = 0, p = 0;
    std::size_t starStep = kNone, starAt = 0;
    for (;;) {
        std::size_t after = at;
        const std::string_view step = TakeStep(path, after);
        if (step.empty()) break;
        if (p < steps_.size() && steps_[p].anyFolders) {
            starStep = ++p;
            starAt = at;
        } else if (p < steps_.size() && steps_[p].Matches(step)) {
            ++p;
            at = after;
        } else if (starStep != kNone) {
            TakeStep(path, starAt);
            p = starStep;
            at = starAt;
        } else {
            return false;
        }
    }
    while (p < steps_.size() && steps_[p].anyFolders) ++p;
    return p == steps_.size();
}

bool ExclusionPattern::Matches(std::string_view path, std::string_view relative, bool isFolder) const {
    if (foldersOnly_ && !isFolder) return false;
    switch (anchor_) {
        case Anchor::Name: return steps_.front().Matches(LastStep(relative));
        case Anchor::Source: return MatchesSteps(relative);
        case Anchor::Root: return MatchesSteps(path);
    }
    return false;
}

}  // namespace velko
