#pragma once
// The add command: packs a source folder into an archive, extending the archive
// if there is one.

#include <string>

#include "CommandLine.h"

namespace unlha {

// Returns a short report; throws UnlhaError.
std::string RunAddCommand(const AddRequest& request);

}  // namespace unlha
