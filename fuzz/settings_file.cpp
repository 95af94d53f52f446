// The settings file as a hand may have left it: both readings, the settings
// check, and the round trip through the writer. Whatever the file holds, the
// record read from it is written and read back unchanged, and so is a text
// typed into the settings window (the input's last line, as far as a value
// may hold it).

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "SettingsCheck.h"
#include "SettingsStore.h"

namespace {

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

// What a text field can hold: no line break, no NUL byte, at most 2047 bytes
// (cut after a whole character, as the reader cuts).
std::string TypedText(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\0'; });
    if (text.size() > 2047) {
        std::size_t cut = 2047;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = velko::fuzz::ScratchFolder() + "VelkoBackup.INI";
    WriteFile(path, data, size);

    velko::BackupSettings read = velko::ReadToolSettings(path);
    const velko::BackupSettings monitor = velko::ReadMonitorSettings(path);
    FUZZ_CHECK(monitor.FixedTimes == read.FixedTimes && monitor.PeriodicSpan == read.PeriodicSpan);
    velko::ValidateSettings(read, velko::EncodeDateTime(2024, 3, 15, 9, 29, 59));

    velko::WriteSettings(path, read);
    FUZZ_CHECK(velko::ReadToolSettings(path) == read);

    read.Sources[9] = TypedText(data, size);
    read.Destination = read.Sources[9];
    velko::WriteSettings(path, read);
    FUZZ_CHECK(velko::ReadToolSettings(path) == read);
    return 0;
}
