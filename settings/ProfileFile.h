#pragma once
// A profile (INI) file held in memory, following the conventions of Windows
// profile files: "[section]" header lines, "key=value" lines, and every other
// line (comments starting with ";", blank lines, junk) kept as it stands.
// Section and key names ignore case and the blanks around them; the first
// occurrence of a section, and of a key within it, wins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velko {

class ProfileFile {
public:
    // An empty profile, as for a file that does not exist yet (written with LF).
    ProfileFile() = default;
    // Takes the whole content of a file; lines may end in LF or CR LF, and the
    // first line break decides the style of lines added later.
    explicit ProfileFile(std::string content);

    // The value of a key with the blanks around it dropped and a matching pair
    // of double or single quotes removed; it ends at a NUL byte or a CR. Nothing when
    // the section or the key is missing. Valid until the next SetValue.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

    // Replaces the value where the key stands; a missing key is added at the end
    // of its section, a missing section at the end of the file. The value must
    // hold no line break and no NUL byte. Value gives it back as it was: a value
    // with blanks or quotes around it is written inside quotes of its own.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The text to store: unchanged lines byte for byte, in the file's own style.
    std::string Content() const;

private:
    enum class LineKind : std::uint8_t { Other, Section, Key };
    struct Line {
        std::size_t begin = 0;  // offset in content_, or index in edits_ once edited
        std::size_t length = 0;
        std::uint8_t breakLength = 0;  // 0 (last line without a break), 1 (LF) or 2 (CR LF)
        bool edited = false;
        LineKind kind = LineKind::Other;
        std::size_t nameBegin = 0;  // the section or key name within the line
        std::size_t nameLength = 0;
    };
    // The first occurrence of a section; later ones with the same name are
    // plain lines that nobody reads.
    struct Section {
        std::string name;
        std::size_t header = kNone;   // kNone: added by SetValue, written at the end
        std::size_t end = 0;          // one past its last line
        std::size_t lastKey = kNone;  // added keys follow it, or the header
        std::vector<std::string> added;  // "key=value" lines added at its end
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Finds out whether a line is a section header, a key line or neither.
    static void Classify(Line& line, std::string_view text);
    std::string_view Text(const Line& line) const;
    std::string_view Name(const Line& line) const;
    const Section* FindSection(std::string_view name) const;
    std::optional<std::size_t> FindKeyLine(const Section& section, std::string_view key) const;
    static std::optional<std::size_t> FindAddedKey(const Section& section, std::string_view key);
    void EditValue(Line& line, std::string_view value);

    std::string content_;
    bool crlf_ = false;
    std::vector<Line> lines_;
    std::vector<std::string> edits_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // lower-case name -> sections_
};

}  // namespace velko
