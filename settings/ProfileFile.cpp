/*
 * Splits the content into a table of lines, each marked as a section header, a key line or other
 * text, and indexes the first occurrence of every section by its lower-case name. Reads take
 * string views either into the original content or into edits_, depending on whether a line was
 * edited. SetValue rewrites a key's line in place, or queues a "key=value" line on its section.
 * Content rebuilds the text from the line table, putting queued lines after each section's last
 * key and new sections at the end.
 */
#include "ProfileFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velko {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// The value part of a key line: everything after the first "=".
bool IsQuoted(std::string_view value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

std::string_view ValueOf(std::string_view line) {
    std::string_view value = line.substr(line.find('=') + 1);
    // A CR that ends no line (a line broken by an old editor) ends the value,
    // as a NUL byte does: no value holds a line break, so that every value
    // read can be written again.
    value = value.substr(0, value.find_first_of(std::string_view("\0\r", 2)));
    value = Trim(value);
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// A value that reading would change (blanks around it, a matching pair of
// quotes around it) goes into quotes of its own, so that it reads back as it was.
std::string Stored(std::string_view value) {
    const bool changedByReading =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
    return changedByReading ? "\"" + std::string(value) + "\"" : std::string(value);
}

}  // namespace

ProfileFile::ProfileFile(std::string content) : content_(std::move(content)) {
    const char* data = content_.data();
    const std::size_t size = content_.size();
    // Each LF ends one line and at most one more line follows the last LF, so this count is
    // enough.
    lines_.reserve(static_cast<std::size_t>(std::count(content_.begin(), content_.end(), '\n')) + 1);
    std::size_t open = kNone;  // the section whose lines follow, if it is a first occurrence
    std::size_t pos = 0;
    while (pos < size) {
        const void* found = std::memchr(data + pos, '\n', size - pos);
        const std::size_t stop = found ? static_cast<const char*>(found) - data : size;
        Line line;
        line.begin = pos;
        line.length = stop - pos;
        if (found) {
            line.breakLength = 1;
            // A CR just before the LF belongs to the break, not the text: for "a=1\r\n" the stop
            // is 4, the length drops from 4 to 3 and breakLength becomes 2.
            if (line.length > 0 && data[stop - 1] == '\r') {
                --line.length;
                line.breakLength = 2;
            }
            // Only the first line's break sets the style, and only if that line has one; content
            // without any LF keeps LF for added lines.
            if (lines_.empty()) crlf_ = line.breakLength == 2;
        }
        pos = found ? stop + 1 : size;

        const std::size_t index = lines_.size();
        Classify(line, Text(line));
        if (line.kind == LineKind::Section) {
            if (open != kNone) sections_[open].end = index;
            open = kNone;
            const std::string_view name = Name(line);
            // The emplace fails for a repeated name, compared without case. The repeat still
            // closes the open section but opens none, so keys under it belong to no section and
            // are never found.
            if (sectionIndex_.emplace(LowerCopy(name), sections_.size()).second) {
                open = sections_.size();
                // An end of index + 1 holds only until the next header or the end of the content
                // fixes it.
                sections_.push_back(Section{std::string(name), index, index + 1, kNone, {}});
            }
        } else if (line.kind == LineKind::Key && open != kNone) {
            sections_[open].lastKey = index;
        }
        lines_.push_back(line);
    }
    if (open != kNone) sections_[open].end = lines_.size();
}

void ProfileFile::Classify(Line& line, std::string_view text) {
    // If the line is all blanks, npos is clamped to the size, so blank and empty lines fall into
    // the first test below.
    const std::size_t first = std::min(text.find_first_not_of(" \t"), text.size());
    if (first == text.size() || text[first] == ';') return;
    if (text[first] == '[') {
        const std::size_t close = text.find(']', first);
        // A "[" with no "]" after it leaves the line as Other, not an unnamed section.
        if (close == std::string_view::npos) return;
        const std::string_view name = Trim(text.substr(first + 1, close - first - 1));
        line.kind = LineKind::Section;
        // The name's offset is measured within the line's text, which is what Name adds it to,
        // even after an edit moves the text into edits_.
        line.nameBegin = static_cast<std::size_t>(name.data() - text.data());
        line.nameLength = name.size();
        return;
    }
    const std::size_t equals = text.find('=', first);
    // An "=" as the first non-blank character gives an empty name, so the line stays Other.
    if (equals == std::string_view::npos || equals == first) return;
    line.kind = LineKind::Key;
    line.nameBegin = first;
    // The key begins at the first non-blank, so only trailing blanks are trimmed here: "  key  =v"
    // gives nameBegin 2 and nameLength 3.
    line.nameLength = Trim(text.substr(first, equals - first)).size();
}

std::string_view ProfileFile::Text(const Line& line) const {
    // Once a line is edited, begin is an index into edits_, and the stored string is the line's
    // whole text.
    if (line.edited) return edits_[line.begin];
    return std::string_view(content_).substr(line.begin, line.length);
}

std::string_view ProfileFile::Name(const Line& line) const {
    return Text(line).substr(line.nameBegin, line.nameLength);
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view name) const {
    // The key is built the same way the constructor and SetValue build theirs: trimmed, then
    // lowered.
    const auto found = sectionIndex_.find(LowerCopy(Trim(name)));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

std::optional<std::size_t> ProfileFile::FindKeyLine(const Section& section,
                                                    std::string_view key) const {
    // A section created by SetValue has no header line, so none of the file's lines belong to it.
    if (section.header == kNone) return std::nullopt;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        const Line& line = lines_[i];
        // The length test rules out most lines before any characters are compared. The scan
        // returns the first match, so an earlier key shadows a later one with the same name.
        if (line.kind == LineKind::Key && line.nameLength == key.size() && SameName(Name(line), key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::FindAddedKey(const Section& section, std::string_view key) {
    for (std::size_t i = 0; i < section.added.size(); ++i) {
        const std::string_view line = section.added[i];
        // Added lines are built as trimmed key, "=", value, so the text before the first "=" is
        // exactly the key.
        if (SameName(line.substr(0, line.find('=')), key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string_view> ProfileFile::Value(std::string_view section,
                                                   std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found) return std::nullopt;
    key = Trim(key);
    // File lines are searched first; SetValue edits a key that stands in the file in place, so no
    // key is both there and in added.
    if (const auto line = FindKeyLine(*found, key)) return ValueOf(Text(lines_[*line]));
    if (const auto added = FindAddedKey(*found, key)) return ValueOf(found->added[*added]);
    return std::nullopt;
}

void ProfileFile::EditValue(Line& line, std::string_view value) {
    // Keep the key as it is spelt and the blanks after "=", so that the line
    // changes no more than its value.
    const std::string_view text = Text(line);
    // The name holds no "=", so this finds the same "=" that Classify found. "Key = old" keeps
    // "Key = " and becomes "Key = new"; the old value's trailing blanks and quotes go with it.
    std::size_t keep = text.find('=', line.nameBegin + line.nameLength) + 1;
    while (keep < text.size() && IsBlank(text[keep])) ++keep;
    std::string edited;
    edited.reserve(keep + value.size());
    edited.append(text.substr(0, keep)).append(value);
    // Only the first edit takes a new slot in edits_; later edits overwrite that slot.
    if (!line.edited) {
        line.edited = true;
        line.begin = edits_.size();
        edits_.emplace_back();
    }
    line.length = edited.size();
    edits_[line.begin] = std::move(edited);
}

void ProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view text) {
    const std::string value = Stored(text);
    section = Trim(section);
    key = Trim(key);
    // try_emplace inserts only for an unknown name, and gives it the index the push_back below
    // fills.
    const auto [found, isNew] = sectionIndex_.try_emplace(LowerCopy(section), sections_.size());
    if (isNew) sections_.push_back(Section{std::string(section), kNone, 0, kNone, {}});
    Section& target = sections_[found->second];
    if (const auto line = FindKeyLine(target, key)) {
        EditValue(lines_[*line], value);
        return;
    }
    std::string added;
    added.reserve(key.size() + 1 + value.size());
    added.append(key).append("=").append(value);
    // Setting an added key again replaces its line, so each key is added at most once.
    if (const auto index = FindAddedKey(target, key)) {
        target.added[*index] = std::move(added);
    } else {
        target.added.push_back(std::move(added));
    }
}

std::string ProfileFile::Content() const {
    const std::string_view style = crlf_ ? "\r\n" : "\n";
    std::string out;
    out.reserve(content_.size());
    bool needBreak = false;  // the last line written so far had no line break
    // If the previous line had no break (the content's last line), the file's style is written
    // before anything goes after it.
    auto emit = [&](std::string_view text, std::string_view lineBreak) {
        if (needBreak) out.append(style);
        out.append(text).append(lineBreak);
        needBreak = lineBreak.empty();
    };

    // Sections of the file that got new keys, in the order of their insertion points.
    std::vector<std::pair<std::size_t, const Section*>> inserts;
    for (const Section& section : sections_) {
        if (section.header != kNone && !section.added.empty()) {
            // Inserting after the last key rather than at the section's end leaves trailing
            // comments and blank lines below the new keys. A section with no keys gets them right
            // after its header.
            inserts.emplace_back(section.lastKey != kNone ? section.lastKey : section.header, &section);
        }
    }
    // Sorting by line index lets a single forward pass over the lines place every section's
    // additions. Each section has its own insertion line, so no two entries share an index.
    std::sort(inserts.begin(), inserts.end());

    auto next = inserts.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        emit(Text(line), line.breakLength == 2 ? "\r\n" : line.breakLength == 1 ? "\n" : "");
        for (; next != inserts.end() && next->first == i; ++next) {
            for (const std::string& added : next->second->added) emit(added, style);
        }
    }
    // Sections created by SetValue follow the last line, in the order they were created, each with
    // a header and its added keys.
    for (const Section& section : sections_) {
        if (section.header != kNone || section.added.empty()) continue;
        emit("[" + section.name + "]", style);
        for (const std::string& added : section.added) emit(added, style);
    }
    return out;
}

}  // namespace velko
