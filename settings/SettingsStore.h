#pragma once
// The settings file "VelkoBackup.INI", section "Backup": the two readings (the
// backup tool's and the monitor's, with different defaults) and the writer.

#include <stdexcept>
#include <string>

#include "BackupSettings.h"

namespace velko {

// Raised when a key cannot be written; the message is "<path> に書き込めません".
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::string& path);
};

std::string SettingsFilePath(const std::string& exeFolder);

// All 68 keys with the backup tool's defaults and the range rules. Never fails.
BackupSettings ReadToolSettings(const std::string& path);

// The schedule keys only, with the monitor's defaults (no weekday, no time);
// the other fields keep the record's defaults. Never fails.
BackupSettings ReadMonitorSettings(const std::string& path);

// Writes all 68 keys; throws SettingsWriteError when the file cannot be written.
void WriteSettings(const std::string& path, const BackupSettings& settings);

}  // namespace velko
