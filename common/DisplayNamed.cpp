/*
 * Reads environment variables alone to tell whether a visible display is named, with a set Qt
 * platform deciding first.
 */
#include "DisplayNamed.h"

#include <cstdlib>

namespace velko {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value && *value;
}

}  // namespace

bool DisplayNamed() {
    if (IsSet("QT_QPA_PLATFORM")) return !IsOffScreenPlatform(std::getenv("QT_QPA_PLATFORM"));
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool IsOffScreenPlatform(std::string_view name) {
    return name == "offscreen" || name == "minimal";
}

}  // namespace velko
