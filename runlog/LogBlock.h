#pragma once
// The lines of one run's block in the month's log, made and recognised in
// this one place:
//
//     START=yy/mm/dd hh:nn:ss
//     <tab>what the run did or could not do, one line each
//     <tab>what a copy run saved      (once every source is done)
//     <tab>the outcome
//     <tab>処理時間=hh:nn:ss         (not after a refused run)
//     END=yy/mm/dd hh:nn:ss
//
// Detail lines name paths and the system's reasons, which may hold any byte:
// their control characters are written escaped, so that one line stays one
// line for everyone who reads the log back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DateTime.h"

namespace velko {

// How a run's block ends.
enum class BlockOutcome {
    Succeeded,  // "バックアップ正常終了"
    Aborted,    // "バックアップを中断しました"
    Failed,     // "バックアップの作成に失敗しました"
    Refused,    // "異常終了しました。"
};

std::string StartLine(DateTime start);
std::string EndLine(DateTime end);
std::string OutcomeLine(BlockOutcome outcome);
std::string ProcessingTimeLine(DateTime duration);
// A tab, then the text with each byte below 0x20 and 0x7F escaped: \t, \n and
// \r for those three, \xNN for the others.
std::string DetailLine(std::string_view text);

// The moment a START or END line holds, as its text ("yy/mm/dd hh:nn:ss");
// nothing for any other line. Within one century the texts sort as the
// moments do.
std::optional<std::string_view> StartStamp(std::string_view line);
std::optional<std::string_view> EndStamp(std::string_view line);
// The text a moment has in those lines.
std::string LogStamp(DateTime moment);
// The moment such a text spells, in the century 2000 to 2099; nothing for a
// text that is no moment.
std::optional<DateTime> StampMoment(std::string_view stamp);

// The text of a detail line, after its tab; nothing for other lines.
std::optional<std::string_view> DetailText(std::string_view line);
// Whether a detail text is the processing time, which follows the outcome.
bool IsProcessingTime(std::string_view detail);
// Whether a detail text reports a deletion done by the retention rules.
bool IsDeletionReport(std::string_view detail);
// The detail text retention writes for a backup folder it deleted or could not.
std::string DeletionReport(std::string_view path, bool deleted);
// What a copy run saved, told once its last source is done: the entries
// written anew and the bytes written (a MB is 1,000,000 bytes), and the files
// shared as hard links, as "コピー 1,204 件 (52.3 MB)、共有 18,796 件".
std::string CopySummary(std::int64_t copied, std::int64_t bytesWritten, std::int64_t shared);
bool IsCopySummary(std::string_view detail);

}  // namespace velko
