#pragma once

#include <cstdint>
#include <string>

namespace velko {

// What Unlha answers when the library was not loaded.
constexpr std::int32_t kUnlhaNotLoaded = 32792;
// The archive was written, but with entries left out that its report names.
constexpr std::int32_t kUnlhaEntriesLeftOut = 0x800B;
// What it answers for a source folder that is not there.
constexpr std::int32_t kUnlhaSourceMissing = 0x8005;
// What it answers when it was told to stop: nothing was committed.
constexpr std::int32_t kUnlhaCancelled = 0x800C;

// Loads the archiver once, by name (found beside the program through its
// RUNPATH and the usual search), and releases it at the end.
class ArchiverBinding {
public:
    explicit ArchiverBinding(const char* libraryName = "libunlha32.so");
    ~ArchiverBinding();
    ArchiverBinding(const ArchiverBinding&) = delete;
    ArchiverBinding& operator=(const ArchiverBinding&) = delete;

    bool UnlhaLoaded() const;
    int UnlhaGetVersion();
    bool UnlhaSetBackGroundMode(bool mode);
    // Stops the command running in another thread, and every later one, until
    // it is called with false; false when the library cannot be told.
    bool UnlhaSetCancel(bool cancel);
    std::int32_t Unlha(std::uintptr_t window, const std::string& commandLine, std::string& output,
                       std::uint32_t outputSize);

private:
    void* UnlhaModule = nullptr;
};

// The version label: "ver 1.17" for version 117, "見つかりません " without a library.
std::string LhaVersionLabel(ArchiverBinding& binding);

}  // namespace velko
