/*
 * Lists the minute folders of earlier backups below a destination and opens a named folder in the
 * newest backup that holds one. The constructor walks the month, day and minute levels once and
 * skips the run's own backup; NewestHolding tries each backup in turn from the destination
 * descriptor it keeps.
 */
#include "EarlierBackups.h"

#include <fcntl.h>

#include <algorithm>
#include <functional>

#include "BackupFolders.h"
#include "FileSystem.h"

namespace velko {
namespace {

// The names of the subfolders of parentFd's folder name that pass isValid.
std::vector<std::string> SubfolderNames(int parentFd, const char* name, bool (*isValid)(std::string_view)) {
    std::vector<std::string> names;
    FolderListing listing(OpenFolderAt(parentFd, name));
    FolderEntry entry{};
    while (listing.Next(entry)) {
        if (entry.kind == EntryKind::Folder && isValid(entry.name)) names.emplace_back(entry.name);
    }
    return names;
}

bool IsMonthName(std::string_view name) { return IsNumberedName(name, 4); }
bool IsDayName(std::string_view name) { return IsNumberedName(name, 2); }

}  // namespace

EarlierBackups::EarlierBackups(UniqueFd destination, const std::string& ownLevels)
    : destination_(std::move(destination)) {
    for (const std::string& month : SubfolderNames(destination_.Get(), ".", IsMonthName)) {
        const UniqueFd monthFd(OpenFolderAt(destination_.Get(), month.c_str()));
        for (const std::string& day : SubfolderNames(monthFd.Get(), ".", IsDayName)) {
            const UniqueFd dayFd(OpenFolderAt(monthFd.Get(), day.c_str()));
            for (const std::string& minute : SubfolderNames(dayFd.Get(), ".", IsMinuteName)) {
                // Joined with slashes to match the form of ownLevels, so the run's own backup
                // never counts as an earlier one.
                if (month + "/" + day + "/" + minute + "/" != ownLevels) backups_.push_back({month, day, minute});
            }
        }
    }
    // Arrays compare month, then day, then minute, so descending order puts the newest name first.
    std::sort(backups_.begin(), backups_.end(), std::greater<>());
}

UniqueFd EarlierBackups::NewestHolding(const std::string& name) const {
    for (const Backup& backup : backups_) {
        // A duplicate, so that replacing level at each step never closes destination_.
        UniqueFd level(fcntl(destination_.Get(), F_DUPFD_CLOEXEC, 0));
        for (const std::string* next : {&backup[0], &backup[1], &backup[2], &name}) {
            // A level that fails to open ends this backup's descent, and the next older backup is
            // tried.
            if (level.Get() < 0) break;
            level = UniqueFd(OpenFolderAt(level.Get(), next->c_str()));
        }
        if (level.Get() >= 0) return level;
    }
    return UniqueFd();
}

}  // namespace velko
