#pragma once
// The entry point of the windows module, looked up by name by the program.

#include "ArchiverBinding.h"
#include "Clock.h"

// Runs the tool with its windows and returns the exit status: the unattended
// run's outcome, or 0 once the settings window is closed.
extern "C" int VelkoBackupWithWindows(int* argc, char** argv, bool autoMode, velko::ArchiverBinding* archiver,
                                      const velko::Clock* clock);
using VelkoBackupWithWindowsEntry = decltype(&VelkoBackupWithWindows);

constexpr const char* kWindowsModule = "libvelkobackup_windows.so";
