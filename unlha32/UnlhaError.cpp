#include "UnlhaError.h"

#include <cstring>

namespace unlha {

std::string SystemMessage(const std::string& what, const std::string& path, int error) {
    return what + ": " + path + ": " + std::strerror(error);
}

}  // namespace unlha
