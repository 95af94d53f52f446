/*
 * Tells apart, by name and by folder identity, the dated folders that a run makes below its
 * destination. The name tests look only at the characters. LiesAmongBackups asks IsSameOrInside,
 * then lists the destination's month folders.
 */
#include "BackupFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "FileSystem.h"
#include "IntOrDefault.h"

namespace velko {
namespace {

bool IsDigits(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsNumberedName(std::string_view name, std::size_t width) {
    // The digit test comes first, and the parsed value must then also be above zero.
    return name.size() == width && IsDigits(name) && IntOrDefault(name, -1) > 0;
}

bool IsMinuteName(std::string_view name) {
    // Comparing two-digit strings orders them like numbers, so "2400" fails on "24" and "0960"
    // fails on "60".
    return name.size() == 4 && IsDigits(name) && name.substr(0, 2) <= "23" && name.substr(2) <= "59";
}

bool LiesAmongBackups(const std::string& source, const std::string& destination) {
    if (!IsSameOrInside(source, destination)) return false;
    // Each folder lies inside the other only when they are one folder.
    if (IsSameOrInside(destination, source)) return true;  // the destination itself
    std::error_code error;
    // A listing error ends the loop and the answer is false. Only four-digit month names are
    // tested.
    for (std::filesystem::directory_iterator month(destination, error), end; !error && month != end;
         month.increment(error)) {
        const std::string name = month->path().filename().string();
        if (IsNumberedName(name, 4) && IsSameOrInside(source, month->path().string())) return true;
    }
    return false;
}

}  // namespace velko
