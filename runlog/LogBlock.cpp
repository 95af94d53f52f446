/*
 * Builds the lines of a run's block and takes them apart again: writers return whole lines with
 * their prefix or tab, and readers return a view of the text after it. Stamps are written with
 * FormatDateTime and read back by StampMoment, which checks shape and ranges before encoding.
 */
#include "LogBlock.h"

#include <cstdio>

#include "DatePattern.h"

namespace velko {
namespace {

constexpr std::string_view kStart = "START=";
constexpr std::string_view kEnd = "END=";
constexpr std::string_view kProcessingTime = "処理時間=";
constexpr std::string_view kDeleted = " を削除しました";
constexpr std::string_view kNotDeleted = " の削除に失敗しました";

// The view points into the caller's line and lives only as long as that string.
std::optional<std::string_view> After(std::string_view prefix, std::string_view line) {
    if (!line.starts_with(prefix)) return std::nullopt;
    return line.substr(prefix.size());
}

// A count (never negative), 18796 as "18,796".
std::string Grouped(std::int64_t count) {
    std::string digits = std::to_string(count);
    // "18796" has size 5, so one comma goes before index 2; at then becomes 2 and the loop stops.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

std::string LogStamp(DateTime moment) {
    return FormatDateTime("yy/mm/dd hh:nn:ss", moment);
}

std::optional<DateTime> StampMoment(std::string_view stamp) {
    // "yy/mm/dd hh:nn:ss": two digits at every third place, the separators between.
    constexpr std::string_view kShape = "00/00/00 00:00:00";
    if (stamp.size() != kShape.size()) return std::nullopt;
    int fields[6];
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (kShape[i] == '0' ? !digit : stamp[i] != kShape[i]) return std::nullopt;
    }
    for (std::size_t field = 0; field < 6; ++field) {
        // Fields start at offsets 0, 3, 6, 9, 12 and 15; "07" gives 7.
        fields[field] = (stamp[field * 3] - '0') * 10 + (stamp[field * 3 + 1] - '0');
    }
    const int year = 2000 + fields[0];
    // The digit check already keeps every field at 0 or more; IsValidDate rejects a month 13 or a
    // day past the month's end.
    if (!IsValidDate(year, fields[1], fields[2]) || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 59) {
        return std::nullopt;
    }
    return EncodeDateTime(year, fields[1], fields[2], fields[3], fields[4], fields[5]);
}

std::string StartLine(DateTime start) {
    return std::string(kStart) + LogStamp(start);
}

std::string EndLine(DateTime end) {
    return std::string(kEnd) + LogStamp(end);
}

std::string OutcomeLine(BlockOutcome outcome) {
    switch (outcome) {
        case BlockOutcome::Succeeded: return "\tバックアップ正常終了";
        case BlockOutcome::Aborted: return "\tバックアップを中断しました";
        case BlockOutcome::Failed: return "\tバックアップの作成に失敗しました";
        case BlockOutcome::Refused: break;
    }
    return "\t異常終了しました。";
}

std::string ProcessingTimeLine(DateTime duration) {
    return "\t" + std::string(kProcessingTime) + FormatDateTime("hh:nn:ss", duration);
}

std::string DetailLine(std::string_view text) {
    std::string line = "\t";
    line.reserve(text.size() + 1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and up pass unchanged, so UTF-8 names keep their characters.
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            char escaped[5];
            // Five bytes hold the four characters and the terminator: byte 0x1B becomes \x1B.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        }
    }
    return line;
}

std::optional<std::string_view> StartStamp(std::string_view line) {
    return After(kStart, line);
}

std::optional<std::string_view> EndStamp(std::string_view line) {
    return After(kEnd, line);
}

std::optional<std::string_view> DetailText(std::string_view line) {
    return After("\t", line);
}

bool IsProcessingTime(std::string_view detail) {
    return detail.starts_with(kProcessingTime);
}

bool IsDeletionReport(std::string_view detail) {
    // Only the deleted form matches; a text ending in the failed form stays an ordinary detail,
    // which FailureNotice may pick as the reason.
    return detail.ends_with(kDeleted);
}

std::string DeletionReport(std::string_view path, bool deleted) {
    return std::string(path).append(deleted ? kDeleted : kNotDeleted);
}

std::string CopySummary(std::int64_t copied, std::int64_t bytesWritten, std::int64_t shared) {
    char megabytes[32];
    // Decimal megabytes to one place: 52,300,000 bytes print as 52.3.
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytesWritten) / 1e6);
    return "コピー " + Grouped(copied) + " 件 (" + megabytes + " MB)、共有 " + Grouped(shared) + " 件";
}

bool IsCopySummary(std::string_view detail) {
    // All three fixed parts must be present, so a detail that merely starts with the same word is
    // not taken for a summary.
    return detail.starts_with("コピー ") && detail.find(" MB)、共有 ") != std::string_view::npos &&
           detail.ends_with(" 件");
}

}  // namespace velko
