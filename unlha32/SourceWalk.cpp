#include "SourceWalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "UniqueFd.h"
#include "FileSystem.h"
#include "MemberWriter.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

[[noreturn]] void CannotRead(const std::string& path, int error) {
    throw UnlhaError(UNLHA_ERROR_CANNOT_READ, SystemMessage("cannot read", path, error));
}

struct Entry {
    std::string name;
    velko::EntryKind kind;
};

// One folder's entries in name order; the listing is closed before descending,
// so deep trees do not pile up open folders.
std::vector<Entry> SortedEntries(const std::string& folder) {
    velko::FolderListing listing(folder);
    if (!listing.IsOpen()) CannotRead(folder, errno);
    std::vector<Entry> entries;
    velko::FolderEntry entry;
    while (listing.Next(entry)) entries.push_back({entry.name, entry.kind});
    if (errno != 0) CannotRead(folder, errno);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

SourceWalk::SourceWalk(MemberWriter& writer, SkipFile skip) : writer_(writer), skip_(std::move(skip)) {}

void SourceWalk::Add(const std::string& source, const std::string& prefix) {
    struct stat st {};
    if (stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw UnlhaError(UNLHA_ERROR_SOURCE_MISSING, "no such folder: " + source);
    }
    if (!prefix.empty()) writer_.AddFolder(prefix, st);
    AddContents(source, prefix);
}

void SourceWalk::AddContents(const std::string& folder, const std::string& prefix) {
    for (const Entry& entry : SortedEntries(folder)) {
        const std::string diskPath = folder + entry.name;
        const std::string member = prefix + entry.name;
        struct stat st {};
        switch (entry.kind) {
            case velko::EntryKind::File:
                AddFile(diskPath, member);
                break;
            case velko::EntryKind::Folder:
                if (lstat(diskPath.c_str(), &st) != 0) CannotRead(diskPath, errno);
                if (!S_ISDIR(st.st_mode)) break;  // replaced while we looked
                writer_.AddFolder(member + "/", st);
                AddContents(diskPath + "/", member + "/");
                break;
            case velko::EntryKind::Link: {
                if (lstat(diskPath.c_str(), &st) != 0) CannotRead(diskPath, errno);
                // Some links report no size; PATH_MAX holds any target then.
                std::string target(std::max<std::size_t>(st.st_size + 1, PATH_MAX), '\0');
                const ssize_t n = readlink(diskPath.c_str(), target.data(), target.size());
                if (n < 0) CannotRead(diskPath, errno);
                target.resize(static_cast<std::size_t>(n));
                writer_.AddLink(member, target, st);
                break;
            }
            case velko::EntryKind::Other:
                break;
        }
    }
}

void SourceWalk::AddFile(const std::string& diskPath, const std::string& member) {
    // Not following a link that took the file's place, and not waiting on a FIFO
    // that did.
    velko::UniqueFd file(open(diskPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) CannotRead(diskPath, errno);
    struct stat st {};
    if (fstat(file.Get(), &st) != 0) CannotRead(diskPath, errno);
    if (!S_ISREG(st.st_mode) || skip_(st)) return;
    writer_.AddFile(member, std::move(file), st, diskPath);
}

}  // namespace unlha
