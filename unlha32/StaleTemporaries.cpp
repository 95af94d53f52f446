#include "StaleTemporaries.h"

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "AtomicFile.h"
#include "FileSystem.h"

namespace unlha {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Only a process that does not exist at all is gone: one we may not signal
// (another user's) is alive.
bool IsGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The writer of a replacement of this archive or of another of its
// extension; 0 for any other name.
pid_t WriterOf(const std::string& entryName, const std::filesystem::path& archive) {
    const std::optional<velko::ReplacementName> name = velko::ParseReplacementName(entryName);
    if (!name) return 0;
    const std::string extension = archive.extension().string();
    const bool ours = extension.empty() ? name->replaces == archive.filename().string()
                                        : EndsWith(name->replaces, extension);
    return ours ? name->writer : 0;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& archivePath) {
    const std::filesystem::path path(archivePath);
    velko::FolderListing listing(path.has_parent_path() ? path.parent_path().string() : ".");
    if (!listing.IsOpen()) return;  // the archive's creation will say why
    velko::FolderEntry entry{};
    while (listing.Next(entry)) {
        if (entry.kind != velko::EntryKind::File) continue;
        const pid_t writer = WriterOf(entry.name, path);
        if (writer > 0 && IsGone(writer)) velko::DeleteFileAt(listing.Fd(), entry.name);
    }
}

}  // namespace unlha
