#pragma once
// How the copy names what it could not copy, and which failures end it.

#include <string>

namespace velko {

// A failure of the destination as a whole (no space, over quota, read-only,
// I/O errors): nothing after it can be saved there.
bool IsDestinationWide(int error);

// "path をコピーできません: reason", with the system's text for errno.
std::string CannotCopy(const std::string& path, int error);

}  // namespace velko
