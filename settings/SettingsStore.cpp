#include "SettingsStore.h"

#include <string_view>

#include "AtomicFile.h"
#include "IntOrDefault.h"
#include "ProfileFile.h"
#include "SettingsKeys.h"
#include "Utf8Cut.h"

namespace velko {
namespace {

constexpr std::string_view kSection = "Backup";
// Readers got text values through a buffer of 2048 bytes, terminator included.
constexpr std::size_t kMaxTextBytes = 2047;

// Reads each key into its field; the field's value on entry is the default.
class KeyReader {
public:
    explicit KeyReader(const ProfileFile& profile) : profile_(profile) {}

    void operator()(const char* key, bool& flag) const {
        flag = IntOrDefault(Stored(key).value_or(""), flag ? 1 : 0) != 0;
    }
    void operator()(const char* key, std::int32_t& value, IntRange range) const {
        const std::int32_t read = IntOrDefault(Stored(key).value_or(""), value);
        if (range.Contains(read)) value = read;
    }
    // Only a missing key gives the default; an empty value stays empty.
    void operator()(const char* key, std::string& text) const {
        if (const auto stored = Stored(key)) text = CutUtf8(*stored, kMaxTextBytes);
    }

private:
    std::optional<std::string_view> Stored(const char* key) const { return profile_.Value(kSection, key); }

    const ProfileFile& profile_;
};

class KeyWriter {
public:
    KeyWriter(ProfileFile& profile, const std::string& path) : profile_(profile), path_(path) {}

    void operator()(const char* key, bool flag) { profile_.SetValue(kSection, key, flag ? "1" : "0"); }
    void operator()(const char* key, std::int32_t value, IntRange) {
        profile_.SetValue(kSection, key, std::to_string(value));
    }
    // A line break would end the value early and put the rest of the text in
    // the file as lines of its own (a folder name may hold one); a NUL byte
    // would cut the value, and so would the readers' limit. Such a text cannot
    // be stored: it would be read back as another folder.
    void operator()(const char* key, const std::string& text) {
        if (text.size() > kMaxTextBytes || text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            throw SettingsWriteError(path_);
        }
        profile_.SetValue(kSection, key, text);
    }

private:
    ProfileFile& profile_;
    const std::string& path_;
};

ProfileFile ReadProfile(const std::string& path) {
    FileContent file = ReadWholeFile(path);
    return ProfileFile(file.state == FileState::Read ? std::move(file.bytes) : std::string());
}

}  // namespace

SettingsWriteError::SettingsWriteError(const std::string& path)
    : std::runtime_error(path + " に書き込めません") {}

std::string SettingsFilePath(const std::string& exeFolder) { return exeFolder + "VelkoBackup.INI"; }

BackupSettings ReadToolSettings(const std::string& path) {
    const ProfileFile profile = ReadProfile(path);
    BackupSettings settings;
    ForEachKey(settings, KeyReader(profile), KeySet::All);
    return settings;
}

BackupSettings ReadMonitorSettings(const std::string& path) {
    const ProfileFile profile = ReadProfile(path);
    BackupSettings settings;
    settings.BackupDays.fill(false);
    settings.Times.fill("");
    ForEachKey(settings, KeyReader(profile), KeySet::Schedule);
    return settings;
}

// The whole record goes into the file in one replacement, so a reader never
// sees some keys old and some new.
void WriteSettings(const std::string& path, const BackupSettings& settings) {
    const std::optional<std::string> target = FollowFileLinks(path);
    if (!target || !IsWritableFile(*target)) throw SettingsWriteError(path);
    FileContent old = ReadWholeFile(*target);
    if (old.state == FileState::Unreadable) throw SettingsWriteError(path);

    ProfileFile profile(old.bytes);
    ForEachKey(settings, KeyWriter(profile, path), KeySet::All);
    // Every run saves the settings it uses, mostly unchanged: a file that
    // already holds them is left as it is, and the run spares two syncs.
    if (old.state == FileState::Read && profile.Content() == old.bytes) return;
    // Made new, the file is its user's alone: it names the folders they save.
    if (!ReplaceFile(*target, profile.Content(), 0600)) throw SettingsWriteError(path);
}

}  // namespace velko
