#include "BlockNotice.h"

#include <optional>
#include <string_view>

#include "DatePattern.h"
#include "LogBlock.h"

namespace velko {
namespace {

// The block's outcome is its last detail line other than the processing time;
// the reason is the first detail line before it that is no report of a
// deletion or of what a copy saved.
std::string NoticeOfBlock(const std::vector<std::string>& block) {
    std::optional<std::size_t> outcome;
    for (std::size_t i = block.size(); i-- > 0;) {
        const std::optional<std::string_view> detail = DetailText(block[i]);
        if (!detail || IsProcessingTime(*detail)) continue;
        outcome = i;
        break;
    }
    if (!outcome) return kNoBlockNotice;
    std::string notice(*DetailText(block[*outcome]));
    for (std::size_t i = 0; i < *outcome; ++i) {
        const std::optional<std::string_view> detail = DetailText(block[i]);
        if (!detail || IsDeletionReport(*detail) || IsCopySummary(*detail)) continue;
        notice += "\n";
        notice += *detail;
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
    const std::string notBefore = LogStamp(started);
    std::vector<std::string> block;
    bool inRunBlock = false;
    for (const std::string& line : logLines) {
        if (const std::optional<std::string_view> stamp = StartStamp(line)) {
            inRunBlock = *stamp >= notBefore;
            block.clear();
        } else if (!inRunBlock) {
            continue;
        } else if (EndStamp(line)) {
            return NoticeOfBlock(block);
        } else {
            block.push_back(line);
        }
    }
    return kNoBlockNotice;
}

}  // namespace velko
