#pragma once
// The run log: the lines the settings window shows, saved to one file a month.
// Several processes of the tool may save the same month's file; a save merges
// under a lock so that no line another process saved is lost and each run's
// block stays together.

#include <functional>
#include <string>
#include <vector>

#include "LogSink.h"

namespace velko {

class RunLog final : public LogSink {
public:
    // Called for every line added after it is set.
    using Listener = std::function<void(const std::string& line)>;

    void AddLine(const std::string& line) override;
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // Replaces the lines by those of the file, if it exists. Lines end with
    // CR LF or LF.
    void LoadLog(const std::string& fileName);
    // Writes the lines to the file, every line ending in CR LF. When this log
    // was loaded from or last saved to the same file, only the lines added
    // since are appended to what the file holds now; otherwise all lines are.
    // A file that is a link is written through it, when the link is ours or
    // root's. False when the file cannot be read or written, is another user's
    // link, or its lock stays taken: it is then left as it is, and the new lines are kept
    // in a file beside it, "yymm-unsaved-<process>.log" (with "-2" and so on
    // after it should that name be taken).
    bool SaveLog(const std::string& fileName);
    // Whether the last save that failed kept the lines beside the file.
    bool KeptAside() const { return keptAside_; }

private:
    void AppendLines(std::string& content, std::size_t first) const;
    bool KeepAside(const std::string& fileName, std::size_t first);

    std::vector<std::string> lines_;
    Listener listener_;
    std::string syncedFile_;     // the file whose content includes lines_[0, syncedCount_)
    std::size_t syncedCount_ = 0;
    std::string asideFile_;  // where this process keeps the lines it could not save
    bool keptAside_ = false;
};

}  // namespace velko
