#include "Retention.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "BackupFolders.h"
#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "IntOrDefault.h"
#include "LogBlock.h"
#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// The day limit that selects every day folder of a month.
const std::string kEveryDay = "99";

// An archive of the day the prefix names: "yymmdd_" followed by anything, with
// the extension LZH in any case.
bool IsArchiveOfDay(std::string_view name, std::string_view prefix) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.substr(0, 7) != prefix) return false;
    const std::string_view extension = name.substr(dot + 1);
    return extension.size() == 3 && (extension[0] | 0x20) == 'l' && (extension[1] | 0x20) == 'z' &&
           (extension[2] | 0x20) == 'h';
}

// A backup keeps its sources' modes, read-only folders too: its owner opens
// such a folder up before emptying it (root needs no such step).
void OpenForEmptying(int folderFd) {
    struct stat st {};
    if (fstat(folderFd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) fchmod(folderFd, st.st_mode | S_IRWXU);
}

// Empties a folder tree from the bottom up: every entry that is not a folder
// goes as a name (a link is removed, never what it points to), and every
// folder once its contents are gone.
class DeletePolicy final : public WalkPolicy {
public:
    explicit DeletePolicy(std::stop_token stop) : stop_(stop) {}

    bool StopRequested() const override { return stop_.stop_requested(); }
    FolderDecision EnterFolder(const WalkEntry&, int openedFd) override {
        OpenForEmptying(openedFd);
        return FolderDecision::Enter;
    }
    void LeaveFolder(const WalkEntry& folder, int) override { RemoveFolderAt(folder.folderFd, folder.name); }
    bool VisitEntry(const WalkEntry& entry) override {
        DeleteFileAt(entry.folderFd, entry.name);
        return true;
    }
    // What cannot be listed stays, and so does every folder above it.
    bool Failure(const std::string&, int) override { return true; }

private:
    const std::stop_token stop_;
};

}  // namespace

Retention::Retention(const RetentionRules& rules, LogSink& log, std::stop_token stop)
    : deleteDays_(rules.DeleteDays), log_(log), stop_(stop) {
    const auto cutOff = [](DateTime before) {
        return CutOff{FormatDateTime("yymm", before), FormatDateTime("dd", before),
                      FormatDateTime("yymmdd_", before)};
    };
    if (rules.DeleteEnabled) ordinary_ = cutOff(rules.DeleteBefore);
    if (rules.ForceDeleteEnabled) forced_ = cutOff(rules.ForceDeleteBefore);
}

void Retention::DeleteOldBackups(const std::string& destination) {
    // An empty text would list the working folder.
    if ((!ordinary_ && !forced_) || destination.empty()) return;
    FolderListing listing(destination);
    FolderEntry entry;
    while (!stop_.stop_requested() && listing.Next(entry)) {
        // A link named like a month is not a month folder: it is never followed
        // or touched.
        if (entry.kind == EntryKind::Folder && IsNumberedName(entry.name, 4)) {
            ApplyRules(listing.Fd(), destination, entry.name);
        }
    }
}

void Retention::ApplyRules(int destinationFd, const std::string& destination,
                           const std::string& monthName) {
    const std::string monthFolder = destination + monthName + "/";
    const auto scan = [&](const std::string& dayLimit, const std::string& prefix, bool byWeekday) {
        FolderListing listing(OpenFolderAt(destinationFd, monthName.c_str()));
        return ScanListing(listing, monthFolder, monthName, dayLimit, prefix, byWeekday);
    };
    if (forced_) {
        if (monthName < forced_->month) {
            LogOutcome(destination + monthName, DeleteTreeAt(destinationFd, monthName.c_str()));
            return;
        }
        if (monthName == forced_->month && !scan(forced_->day, forced_->prefix, false)) {
            // Found empty (or unreadable): a plain removal, so that a month that
            // could not be listed never loses the days the cut-off keeps.
            RemoveFolderAt(destinationFd, monthName.c_str());
            return;
        }
    }
    if (ordinary_ && monthName <= ordinary_->month) {
        const bool wholeMonth = monthName < ordinary_->month;
        if (!scan(wholeMonth ? kEveryDay : ordinary_->day, ordinary_->prefix, true)) {
            RemoveFolderAt(destinationFd, monthName.c_str());
        }
    }
}

bool Retention::ScanMonthFolder(const std::string& monthFolder, const std::string& monthName,
                                const std::string& dayLimit, const std::string& prefix,
                                bool byWeekday) {
    // Without the trailing "/", so that a link in the month's place is refused.
    FolderListing listing(OpenFolderAt(AT_FDCWD, WithoutTrailingSlash(monthFolder).c_str()));
    return ScanListing(listing, monthFolder, monthName, dayLimit, prefix, byWeekday);
}

bool Retention::ScanListing(FolderListing& listing, const std::string& monthFolder,
                            const std::string& monthName, const std::string& dayLimit,
                            const std::string& prefix, bool byWeekday) {
    // The answer describes the folder as listed, before any deletion: a month
    // emptied now stays until a later run finds it empty.
    bool heldEntries = false;
    FolderEntry entry;
    while (!stop_.stop_requested() && listing.Next(entry)) {
        heldEntries = true;
        const std::string_view name = entry.name;
        if (entry.kind == EntryKind::Folder) {
            if (IsNumberedName(name, 2) && name <= dayLimit &&
                (!byWeekday || IsDeletionWeekday(monthName + entry.name))) {
                LogOutcome(monthFolder + entry.name, DeleteTreeAt(listing.Fd(), entry.name));
            }
        } else if (IsArchiveOfDay(name, prefix) && (!byWeekday || IsDeletionWeekday(name))) {
            // Whatever is not a folder goes as a name only: a link is removed,
            // never what it points to.
            LogOutcome(monthFolder + entry.name, DeleteFileAt(listing.Fd(), entry.name));
        }
    }
    return heldEntries;
}

void Retention::DeleteFolderTree(const std::string& folder) {
    DeleteTreeAt(AT_FDCWD, WithoutTrailingSlash(folder).c_str());
}

// Works on open folders and entry names only: a link is never entered, and
// one listing per level is all that is held.
bool Retention::DeleteTreeAt(int folderFd, const char* name) {
    {
        const UniqueFd folder(OpenFolderAt(folderFd, name));
        if (folder.Get() >= 0) OpenForEmptying(folder.Get());
        DeletePolicy policy(stop_);
        if (WalkTree(folder.Get(), std::string(name) + "/", policy) == WalkResult::Stopped) return false;
    }
    // Fails, leaving the folder in place, when anything in it could not go.
    return RemoveFolderAt(folderFd, name);
}

bool Retention::IsDeletionWeekday(std::string_view yymmdd) const {
    const auto field = [yymmdd](std::size_t at) {
        return IntOrDefault(yymmdd.substr(std::min(at, yymmdd.size()), 2), -1);
    };
    const int yy = field(0);
    const int month = field(2);
    const int day = field(4);
    if (yy < 0 || month < 0 || day < 0) return false;  // not numbers, or signed ones
    const int year = yy >= 50 ? 1900 + yy : 2000 + yy;
    if (!IsValidDate(year, month, day)) return false;
    return deleteDays_[WeekdayIndex(EncodeDate(year, month, day))];
}

void Retention::LogOutcome(const std::string& path, bool deleted) {
    // A backup that could not be deleted is not reported as deleted.
    log_.AddLine(DetailLine(DeletionReport(path, deleted)));
}

}  // namespace velko
