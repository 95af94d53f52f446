/*
 * Holds a log's lines in memory and writes new ones back to its file. LoadLog reads the file and
 * remembers how many lines came from it. AddLine appends a line and passes it to the listener,
 * when one is set. SaveLog appends only the lines after that count to what the file holds now,
 * then moves the count to the end.
 */
#include "RunLog.h"

#include <filesystem>

#include "AtomicFile.h"
#include "FolderLock.h"

namespace velko {
namespace {

// Splits on "\n" and drops one "\r" before it; a last line without "\n" is kept, and empty content
// gives no lines. For example, "a\r\nb" gives "a" and "b".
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
    // Several programs may save the same month at once: they take turns.
    FolderLock lock(std::filesystem::path(fileName).parent_path().string());
    std::string content = ReadWholeFile(fileName).bytes;
    // Without this line end, the first new line would run on from the file's last line.
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    // What the file holds now stays: other processes may have added their runs.
    const std::size_t firstNew = fileName == syncedFile_ ? syncedCount_ : 0;
    for (std::size_t i = firstNew; i < lines_.size(); ++i) {
        content += lines_[i];
        content += "\r\n";
    }
    // On failure the count stays where it was, so the next save tries the same lines again.
    if (!ReplaceFile(fileName, content)) return false;
    syncedFile_ = fileName;
    syncedCount_ = lines_.size();
    return true;
}

}  // namespace velko
