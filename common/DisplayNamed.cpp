#include "DisplayNamed.h"

#include <cstdlib>
#include <string_view>

namespace velko {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool DisplayNamed() {
    if (IsSet("QT_QPA_PLATFORM")) {
        const std::string_view chosen = std::getenv("QT_QPA_PLATFORM");
        return chosen != "offscreen" && chosen != "minimal";
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

}  // namespace velko
