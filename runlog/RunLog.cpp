#include "RunLog.h"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "AtomicFile.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// A log names its user's folders and files: it is theirs alone.
constexpr mode_t kLogMode = 0600;

std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string::npos ? content.size() : end + 1;
        if (end == std::string::npos) end = content.size();
        if (end > start && content[end - 1] == '\r') --end;
        lines.emplace_back(content, start, end - start);
        start = next;
    }
    return lines;
}

}  // namespace

void RunLog::AddLine(const std::string& line) {
    lines_.push_back(line);
    if (listener_) listener_(line);
}

void RunLog::LoadLog(const std::string& fileName) {
    syncedFile_ = fileName;
    syncedCount_ = 0;
    const FileContent file = ReadWholeFile(fileName);
    if (file.state != FileState::Read) return;
    lines_ = SplitLines(file.bytes);
    syncedCount_ = lines_.size();
}

bool RunLog::SaveLog(const std::string& fileName) {
    const std::size_t firstNew = fileName == syncedFile_ ? syncedCount_ : 0;
    // A log file that is a link (of ours or root's) is written where it points.
    const std::optional<std::string> followed = FollowFileLinks(fileName);
    const std::string target = followed.value_or(fileName);
    // Several programs may save the same month at once: they take turns, but
    // never for ever.
    const FolderLock lock(std::filesystem::path(target).parent_path().string());
    FileContent old = followed && lock.Held() ? ReadWholeFile(target) : FileContent{FileState::Unreadable, {}};
    if (old.state == FileState::Unreadable) {
        // Never written over: the earlier runs' blocks in it would be lost.
        keptAside_ = KeepAside(fileName, firstNew);
        return false;
    }
    // What the file holds now stays: other processes may have added their runs.
    std::string content = std::move(old.bytes);
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    AppendLines(content, firstNew);
    if (!ReplaceFile(target, content, kLogMode)) {
        keptAside_ = KeepAside(fileName, firstNew);
        return false;
    }
    syncedFile_ = fileName;
    syncedCount_ = lines_.size();
    return true;
}

void RunLog::AppendLines(std::string& content, std::size_t first) const {
    for (std::size_t i = first; i < lines_.size(); ++i) {
        content += lines_[i];
        content += "\r\n";
    }
}

bool RunLog::KeepAside(const std::string& fileName, std::size_t first) {
    std::string content;
    AppendLines(content, first);
    if (asideFile_.empty()) {
        // A name of its own: a file of an earlier process with the same number
        // is never written over.
        const std::string stem =
            (fileName.ends_with(".log") ? fileName.substr(0, fileName.size() - 4) : fileName) + "-unsaved-" +
            std::to_string(getpid());
        for (int n = 1; asideFile_.empty() && n < 100; ++n) {
            const std::string name = n == 1 ? stem + ".log" : stem + "-" + std::to_string(n) + ".log";
            const UniqueFd file(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLogMode));
            if (file.Get() >= 0) asideFile_ = name;
            else if (errno != EEXIST) return false;
        }
    }
    // Every save that fails again holds all the lines not yet saved.
    return !asideFile_.empty() && ReplaceFile(asideFile_, content, kLogMode);
}

}  // namespace velko
