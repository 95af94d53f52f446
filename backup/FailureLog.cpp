/*
 * Adds tab-indented failure lines to the run log, capped at kMaxFailureLines, with a closing line
 * for the rest.
 */
#include "FailureLog.h"

#include <cerrno>
#include <cstring>

namespace velko {

void FailureLog::Add(const std::string& line) {
    // Counting goes on past the cap so Finish knows how many were dropped; Note lines are neither
    // counted nor capped.
    if (++count_ <= kMaxFailureLines) log_.AddLine("\t" + line);
}

void FailureLog::Note(const std::string& line) {
    log_.AddLine("\t" + line);
}

void FailureLog::Finish() {
    if (count_ > kMaxFailureLines)
        log_.AddLine("\tほかに " + std::to_string(count_ - kMaxFailureLines) + " 件の失敗があります");
}

bool IsDestinationWide(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO;
}

std::string CannotCopy(const std::string& path, int error) {
    return path + " をコピーできません: " + std::strerror(error);
}

}  // namespace velko
