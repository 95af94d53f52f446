#pragma once
// The add command: packs a source folder into an archive, extending the archive
// if there is one.

#include <string>

#include "CommandLine.h"

namespace unlha {

class CommandReport;

// Returns a summary of what was added; the entries left out go into report.
// Throws UnlhaError when nothing could be committed.
std::string RunAddCommand(const AddRequest& request, CommandReport& report);

}  // namespace unlha
