/*
 * Picks out the errno values that end a whole copy and words the per-entry failure line.
 */
#include "CopyFailure.h"

#include <cerrno>
#include <cstring>

namespace velko {

bool IsDestinationWide(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO;
}

std::string CannotCopy(const std::string& path, int error) {
    return path + " をコピーできません: " + std::strerror(error);
}

}  // namespace velko
