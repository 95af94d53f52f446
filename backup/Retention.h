#pragma once
// Deletion of old backups below the destination folder by the two retention
// rules. The date of a backup is read from its folder names, never from file
// dates: month folders "yymm" in the destination, day folders "dd" in them, and
// archives "yymmdd_hhnn.lzh" lying directly in a month folder.

#include <array>
#include <stop_token>
#include <optional>
#include <string>
#include <string_view>

#include "DateTime.h"
#include "LogSink.h"

namespace velko {

class FolderListing;

struct RetentionRules {
    bool DeleteEnabled = false;        // ordinary rule: marked weekdays only
    DateTime DeleteBefore = 0;
    bool ForceDeleteEnabled = false;   // forced rule: every weekday
    DateTime ForceDeleteBefore = 0;
    std::array<bool, 7> DeleteDays{};  // the ListDel marks, 0 Monday .. 6 Sunday
};

class Retention {
public:
    // Made for one run: the cut-off texts come from the rules as they are now.
    // The stop request is looked at before each entry of every listing, and so
    // before every deletion.
    Retention(const RetentionRules& rules, LogSink& log, std::stop_token stop);

    // destination ends in "/". Nothing outside it is ever deleted, and nothing
    // here can make the run fail.
    void DeleteOldBackups(const std::string& destination);

    // Deletes the day folders and archives of monthFolder (ending in "/") that
    // the arguments select. True when the folder held any entry when listed.
    bool ScanMonthFolder(const std::string& monthFolder, const std::string& monthName,
                         const std::string& dayLimit, const std::string& prefix, bool byWeekday);

    // Deletes everything in folder and then folder itself.
    void DeleteFolderTree(const std::string& folder);

    // True when the first six characters are a real date yymmdd whose weekday
    // is marked.
    bool IsDeletionWeekday(std::string_view yymmdd) const;

private:
    // The three texts a rule's names are compared with.
    struct CutOff {
        std::string month;   // yymm
        std::string day;     // dd
        std::string prefix;  // yymmdd_
    };

    void ApplyRules(int destinationFd, const std::string& destination, const std::string& monthName);
    bool ScanListing(FolderListing& listing, const std::string& monthFolder,
                     const std::string& monthName, const std::string& dayLimit,
                     const std::string& prefix, bool byWeekday);
    bool DeleteTreeAt(int folderFd, const char* name);
    void LogOutcome(const std::string& path, bool deleted);

    std::optional<CutOff> ordinary_;
    std::optional<CutOff> forced_;
    std::array<bool, 7> deleteDays_;
    LogSink& log_;
    const std::stop_token stop_;
};

}  // namespace velko
