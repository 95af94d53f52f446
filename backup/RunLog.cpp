#include "RunLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace velko {
namespace {

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
}

bool ReadWholeFile(const std::string& fileName, std::string& content) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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

// Holds an exclusive lock on the log folder while saves of several processes
// read, merge and replace a month's file.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Writes the content beside the file and renames it into place, so that a
// failure never leaves a torn log.
bool ReplaceFile(const std::string& fileName, const std::string& content) {
    std::string temp = FolderOf(fileName) + ".velko-log-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

void RunLog::AddLine(const std::string& line) {
    lines_.push_back(line);
    if (listener_) listener_(line);
}

void RunLog::LoadLog(const std::string& fileName) {
    std::string content;
    syncedFile_ = fileName;
    syncedCount_ = 0;
    if (!ReadWholeFile(fileName, content)) return;
    lines_ = SplitLines(content);
    syncedCount_ = lines_.size();
}

bool RunLog::SaveLog(const std::string& fileName) {
    FolderLock lock(FolderOf(fileName));
    std::string content;
    ReadWholeFile(fileName, content);
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    // What the file holds now stays: other processes may have added their runs.
    const std::size_t firstNew = fileName == syncedFile_ ? syncedCount_ : 0;
    for (std::size_t i = firstNew; i < lines_.size(); ++i) {
        content += lines_[i];
        content += "\r\n";
    }
    if (!ReplaceFile(fileName, content)) return false;
    syncedFile_ = fileName;
    syncedCount_ = lines_.size();
    return true;
}

}  // namespace velko
