#include "StaleTemporaries.h"

#include <signal.h>

#include <cerrno>
#include <filesystem>

#include "FileSystem.h"

namespace unlha {
namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The writer's process number in "<stem><pid>.<n>", or 0 for another name.
pid_t WriterOf(const std::string& name, const std::string& stem) {
    if (name.compare(0, stem.size(), stem) != 0) return 0;
    const std::string rest = name.substr(stem.size());
    const std::size_t dot = rest.find('.');
    // Process numbers have at most 7 digits on Linux.
    if (dot == std::string::npos || dot > 7 || !AllDigits(rest.substr(0, dot)) || !AllDigits(rest.substr(dot + 1))) {
        return 0;
    }
    return static_cast<pid_t>(std::stoi(rest.substr(0, dot)));
}

// Only a process that does not exist at all is gone: one we may not signal
// (another user's) is alive.
bool IsGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& archivePath) {
    const std::filesystem::path path(archivePath);
    const std::string stem = "." + path.filename().string() + ".";
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    velko::FolderListing listing(folder);
    if (!listing.IsOpen()) return;  // the archive's creation will say why
    velko::FolderEntry entry{};
    while (listing.Next(entry)) {
        if (entry.kind != velko::EntryKind::File) continue;
        const pid_t writer = WriterOf(entry.name, stem);
        if (writer > 0 && IsGone(writer)) velko::DeleteFileAt(listing.Fd(), entry.name);
    }
}

}  // namespace unlha
