/*
 * Counts every failure but writes only the first kMaxFailureLines; Note lines are written without
 * being counted.
 */
#include "FailureLog.h"

#include "LogBlock.h"

namespace velko {

void FailureLog::Add(const std::string& line) {
    if (++count_ <= kMaxFailureLines) log_.AddLine(DetailLine(line));
}

void FailureLog::Note(const std::string& line) {
    log_.AddLine(DetailLine(line));
}

void FailureLog::Finish() {
    // For 53 failures there are 50 lines, then one line telling of 3 more.
    if (count_ > kMaxFailureLines)
        log_.AddLine(DetailLine("ほかに " + std::to_string(count_ - kMaxFailureLines) + " 件の失敗があります"));
}

}  // namespace velko
