/*
 * Checks the settings in a fixed order (time cells, folders, source names, exclusion patterns) and
 * stops at the first failure, which comes back alone with the place the user fixes it. Only when
 * all of these pass are the enabled rules' cut-off dates computed from the start moment. A warning
 * that does not count as a failure follows when the forced cut-off is not earlier than the
 * ordinary one. Passed looks only at failures, so a check holding just the warning passes.
 */
#include "SettingsCheck.h"

#include <algorithm>
#include <set>

#include "ExclusionPattern.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "TimeCell.h"

namespace velko {
namespace {

// Counted as the window shows them, so that no count can reach past the
// calendar (or overflow on the way).
DateTime CutOff(DateTime start, std::int32_t keep, bool inMonths) {
    keep = ShownKeep(keep);
    return inMonths ? MoveMonths(start, -keep) : start - keep;
}

std::optional<SettingsProblem> CheckTimes(const BackupSettings& settings) {
    for (const std::string& cell : settings.Times) {
        // Empty cells are skipped; the first faulty cell ends the check, and the cells after it
        // are not looked at.
        if (cell.empty()) continue;
        switch (CheckTimeCell(cell)) {
            case TimeCellFault::None: break;
            case TimeCellFault::Hour:
                return SettingsProblem{"[" + cell + "]時間の設定に誤りがあります。", SettingsPlace::TimeGrid};
            case TimeCellFault::Minute:
                return SettingsProblem{"[" + cell + "]分の設定に誤りがあります。", SettingsPlace::TimeGrid};
        }
    }
    return std::nullopt;
}

std::optional<SettingsProblem> CheckFolders(const BackupSettings& settings) {
    // The destination comes before any source, so when both are missing only the destination is
    // reported.
    if (!IsExistingFolder(settings.Destination))
        return SettingsProblem{"バックアップ先のフォルダが存在しません", SettingsPlace::Destination};
    for (const std::string& cell : settings.Sources) {
        if (!cell.empty() && !IsExistingFolder(cell))
            return SettingsProblem{"PATH=" + cell + "バックアップ元のフォルダが存在しません",
                                   SettingsPlace::SourceGrid};
    }
    return std::nullopt;
}

// Each source is copied into a folder of its last name, and packed under that
// name: two sources of one name would collide in every run.
std::optional<SettingsProblem> CheckSourceNames(const BackupSettings& settings) {
    std::set<std::string> names;
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        // Each cell gets a trailing slash before SplitSource takes its name. insert returns false
        // on a repeated name, so of "/x/data" and "/y/data" the second is the one reported.
        if (!names.insert(SplitSource(WithTrailingSlash(cell)).name).second)
            return SettingsProblem{"PATH=" + cell + "バックアップ元のフォルダ名が重複しています",
                                   SettingsPlace::SourceGrid};
    }
    return std::nullopt;
}

const char* PatternFaultReason(PatternFault fault) {
    switch (fault) {
        case PatternFault::None: break;
        case PatternFault::UnclosedSet: return "[ が閉じていません";
        case PatternFault::ReversedRange: return "範囲が逆順です";
        case PatternFault::TrailingEscape: return "\\ の後に文字がありません";
        case PatternFault::SlashAlone: return "/ だけでは何も指しません";
        case PatternFault::EmptyStep: return "空のフォルダ名があります";
    }
    return "";
}

std::optional<SettingsProblem> CheckExclusions(const BackupSettings& settings) {
    for (const std::string& cell : settings.Exclusions) {
        if (IsBlankPattern(cell)) continue;
        const auto refuse = [&](const std::string& reason) {
            return SettingsProblem{"[" + cell + "]除外パターンに誤りがあります（" + reason + "）。",
                                   SettingsPlace::ExclusionGrid};
        };
        PatternFault fault = PatternFault::None;
        // Compiling comes first, so a pattern with both faults reports the compile fault.
        if (!ExclusionPattern::Compile(cell, &fault)) return refuse(PatternFaultReason(fault));
        // Patterns travel to the archiver inside double quotes, as paths do.
        if (cell.find('"') != std::string::npos) return refuse("\" は使えません");
    }
    return std::nullopt;
}

}  // namespace

bool SettingsCheck::Passed() const {
    return std::none_of(problems.begin(), problems.end(),
                        [](const SettingsProblem& problem) { return problem.failure; });
}

SettingsCheck ValidateSettings(const BackupSettings& settings, DateTime start) {
    SettingsCheck check;
    std::optional<SettingsProblem> failure = CheckTimes(settings);
    if (!failure) failure = CheckFolders(settings);
    if (!failure) failure = CheckSourceNames(settings);
    if (!failure) failure = CheckExclusions(settings);
    // The cut-offs then stay 0.
    if (failure) {
        check.problems.push_back(std::move(*failure));
        return check;
    }

    if (settings.DeleteEnabled)
        check.DeleteBefore = CutOff(start, settings.DeleteKeep, settings.DeleteInMonths);
    if (settings.ForceDeleteEnabled)
        check.ForceDeleteBefore = CutOff(start, settings.ForceDeleteKeep, settings.ForceDeleteInMonths);
    // Before its cut-off, the forced rule deletes every weekday. When that cut-off is not earlier,
    // the forced rule already takes whatever the ordinary rule would. For example, keeping 30 days
    // under the ordinary rule and 60 under the forced one gives no warning; swapping the two gives
    // the warning.
    if (settings.DeleteEnabled && settings.ForceDeleteEnabled &&
        check.ForceDeleteBefore >= check.DeleteBefore) {
        check.problems.push_back(
            {"警告：「削除対象」が有効にならないような「強制削除」設定になってます", std::nullopt, false});
    }
    return check;
}

}  // namespace velko
