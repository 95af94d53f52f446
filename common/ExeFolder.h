#pragma once

#include <string>

namespace velko {

// The folder of the running program's file, ending in "/".
std::string ExeFolder();

}  // namespace velko
