#pragma once
// What the monitor tells the user about an unattended run that ended badly,
// read from the run's block in the month's log.

#include <string>
#include <vector>

#include "DateTime.h"

namespace velko {

extern const char* const kNoBlockNotice;  // "異常終了しました。"

// The month's log file, in the log folder, of a run started at `started`.
std::string MonthLogFile(const std::string& logFolder, DateTime started);

// The outcome line of the first complete block that began at or after
// `started`, followed on a second line by its first reason line when it has
// one; kNoBlockNotice when no such block exists (a killed run leaves none).
// Lines come as the log holds them, without their line ends.
std::string FailureNotice(const std::vector<std::string>& logLines, DateTime started);

}  // namespace velko
