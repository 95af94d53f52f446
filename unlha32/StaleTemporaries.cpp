#include "StaleTemporaries.h"

#include <signal.h>

#include <cerrno>
#include <filesystem>

#include "FileSystem.h"

namespace unlha {
namespace {

bool IsNumber(const std::string& text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Only a process that does not exist at all is gone: one we may not signal
// (another user's) is alive.
bool IsGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

class TemporaryName {
public:
    explicit TemporaryName(const std::filesystem::path& archive)
        : name_(archive.filename().string()), extension_(archive.extension().string()) {}

    // The writer's process number if name is ".<archive>.<pid>.<n>" for this
    // archive or one of its extension; 0 for any other name.
    pid_t WriterOf(const std::string& name) const {
        const std::size_t counterDot = name.rfind('.');
        if (name.empty() || name[0] != '.' || counterDot == std::string::npos || counterDot == 0) return 0;
        const std::size_t pidDot = name.rfind('.', counterDot - 1);
        if (pidDot == std::string::npos || pidDot == 0) return 0;
        const std::string archive = name.substr(1, pidDot - 1);
        const std::string pid = name.substr(pidDot + 1, counterDot - pidDot - 1);
        // Process numbers have at most 7 digits on Linux.
        if (!IsNumber(pid, 7) || !IsNumber(name.substr(counterDot + 1), 10)) return 0;
        const bool ours = extension_.empty() ? archive == name_ : EndsWith(archive, extension_);
        return ours ? static_cast<pid_t>(std::stoi(pid)) : 0;
    }

private:
    const std::string name_;
    const std::string extension_;
};

}  // namespace

void RemoveStaleTemporaries(const std::string& archivePath) {
    const std::filesystem::path path(archivePath);
    const TemporaryName temporaries(path);
    velko::FolderListing listing(path.has_parent_path() ? path.parent_path().string() : ".");
    if (!listing.IsOpen()) return;  // the archive's creation will say why
    velko::FolderEntry entry{};
    while (listing.Next(entry)) {
        if (entry.kind != velko::EntryKind::File) continue;
        const pid_t writer = temporaries.WriterOf(entry.name);
        if (writer > 0 && IsGone(writer)) velko::DeleteFileAt(listing.Fd(), entry.name);
    }
}

}  // namespace unlha
