#pragma once
// Destination trees for the retention tests: built from short relative names,
// read back as a sorted set, and the log lines the deletions should leave.

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DateTime.h"
#include "LogSink.h"
#include "Retention.h"
#include "TempFolder.h"

namespace velko {

// The run of every scenario: Friday 15 March 2024, 09:30.
inline DateTime Start() { return EncodeDateTime(2024, 3, 15, 9, 30, 0); }

using Marks = std::array<bool, 7>;  // Monday .. Sunday
inline constexpr Marks kFridayOnly{false, false, false, false, true, false, false};
inline constexpr Marks kThursdayOnly{false, false, false, true, false, false, false};
inline constexpr Marks kEveryDay{true, true, true, true, true, true, true};

struct RuleSet {
    std::optional<DateTime> ordinaryBefore;
    std::optional<DateTime> forcedBefore;
    Marks marks{};

    RetentionRules ToRules() const {
        RetentionRules rules;
        rules.DeleteEnabled = ordinaryBefore.has_value();
        rules.DeleteBefore = ordinaryBefore.value_or(0);
        rules.ForceDeleteEnabled = forcedBefore.has_value();
        rules.ForceDeleteBefore = forcedBefore.value_or(0);
        rules.DeleteDays = marks;
        return rules;
    }
};

inline DateTime DaysBefore(int days) { return Start() - days; }
inline DateTime MonthsBefore(int months) { return MoveMonths(Start(), -months); }

inline std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Day folders first..last of a month, each with a copy-mode time folder and a file.
inline std::vector<std::string> Days(const std::string& month, int first, int last) {
    std::vector<std::string> entries;
    for (int day = first; day <= last; ++day) {
        entries.push_back(month + "/" + TwoDigits(day) + "/0930/report.txt");
    }
    return entries;
}
inline std::vector<std::string> Days(const std::string& month, std::initializer_list<int> days) {
    std::vector<std::string> entries;
    for (int day : days) entries.push_back(month + "/" + TwoDigits(day) + "/0930/report.txt");
    return entries;
}

// The day folders themselves, as they appear in the log.
inline std::vector<std::string> DayFolders(const std::string& month, int first, int last) {
    std::vector<std::string> folders;
    for (int day = first; day <= last; ++day) folders.push_back(month + "/" + TwoDigits(day));
    return folders;
}
inline std::vector<std::string> DayFolders(const std::string& month, std::initializer_list<int> days) {
    std::vector<std::string> folders;
    for (int day : days) folders.push_back(month + "/" + TwoDigits(day));
    return folders;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Makes each entry below root: a name ending in "/" is a folder, any other a file.
inline void Build(const TempFolder& temp, const std::string& root, const std::vector<std::string>& entries) {
    temp.MakeFolder(root);
    for (const std::string& entry : entries) {
        if (entry.back() == '/') {
            temp.MakeFolder(root + "/" + entry);
        } else {
            temp.Write(root + "/" + entry, "data of " + entry);
        }
    }
}

// Everything below folder as relative names: folders end in "/", links in "@".
// Links are listed, never followed.
inline std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            name += "@";
        } else if (entry.is_directory()) {
            name += "/";
        }
        tree.insert(name);
    }
    return tree;
}

// The tree with the given entries and everything inside them taken away.
inline std::set<std::string> Without(const std::set<std::string>& tree,
                                     const std::vector<std::string>& removed) {
    std::set<std::string> left;
    for (const std::string& name : tree) {
        const bool gone = std::any_of(removed.begin(), removed.end(), [&](const std::string& r) {
            return name.rfind(r, 0) == 0 &&
                   (name.size() == r.size() || name[r.size()] == '/' || name[r.size()] == '@');
        });
        if (!gone) left.insert(name);
    }
    return left;
}

inline std::string DeletedLine(const std::string& destination, const std::string& entry) {
    return "\t" + destination + entry + " を削除しました";
}
inline std::string FailedLine(const std::string& destination, const std::string& entry) {
    return "\t" + destination + entry + " の削除に失敗しました";
}
inline std::vector<std::string> DeletedLines(const std::string& destination,
                                             const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const std::string& entry : entries) lines.push_back(DeletedLine(destination, entry));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The run log; the lines come in listing order, so tests compare them sorted.
class RecordingLog : public LogSink {
public:
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> Sorted() const {
        std::vector<std::string> sorted = lines;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    std::vector<std::string> lines;
};

}  // namespace velko
