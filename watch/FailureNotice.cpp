#include "FailureNotice.h"

#include <optional>
#include <string_view>

#include "DatePattern.h"

namespace velko {
namespace {

// How the log stamps its START and END lines. Two-digit years compare as
// text within one century, and so do the stamps.
constexpr const char* kLogMomentPattern = "yy/mm/dd hh:nn:ss";
constexpr std::string_view kStart = "START=";
constexpr std::string_view kEnd = "END=";

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view line, std::string_view suffix) {
    return line.size() >= suffix.size() && line.substr(line.size() - suffix.size()) == suffix;
}

// Detail lines of a block start with a tab.
std::string_view Detail(std::string_view line) {
    return line.substr(1);
}

// The block's outcome is its last detail line other than the processing time;
// the reason is the first detail line before it that reports no deletion.
std::string NoticeOfBlock(const std::vector<std::string>& block) {
    std::optional<std::size_t> outcome;
    for (std::size_t i = block.size(); i-- > 0;) {
        if (!StartsWith(block[i], "\t")) continue;
        if (StartsWith(Detail(block[i]), "処理時間=")) continue;
        outcome = i;
        break;
    }
    if (!outcome) return kNoBlockNotice;
    std::string notice(Detail(block[*outcome]));
    for (std::size_t i = 0; i < *outcome; ++i) {
        if (!StartsWith(block[i], "\t") || EndsWith(block[i], " を削除しました")) continue;
        notice += "\n";
        notice += Detail(block[i]);
        break;
    }
    return notice;
}

}  // namespace

const char* const kNoBlockNotice = "異常終了しました。";

std::string MonthLogFile(const std::string& logFolder, DateTime started) {
    return logFolder + FormatDateTime("yymm", started) + ".log";
}

std::string FailureNotice(const std::vector<std::string>& logLines, DateTime started) {
    const std::string notBefore = FormatDateTime(kLogMomentPattern, started);
    std::vector<std::string> block;
    bool inRunBlock = false;
    for (const std::string& line : logLines) {
        if (StartsWith(line, kStart)) {
            inRunBlock = line.substr(kStart.size()) >= notBefore;
            block.clear();
        } else if (!inRunBlock) {
            continue;
        } else if (StartsWith(line, kEnd)) {
            return NoticeOfBlock(block);
        } else {
            block.push_back(line);
        }
    }
    return kNoBlockNotice;
}

}  // namespace velko
