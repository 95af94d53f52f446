// The library's entry points.

#include <new>
#include <string>

#include "AddCommand.h"
#include "Cancel.h"
#include "CommandLine.h"
#include "CommandReport.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace {

constexpr int kVersion = 117;

}  // namespace

extern "C" {

int UnlhaGetVersion(void) {
    return kVersion;
}

int UnlhaSetBackGroundMode(int) {
    return 1;
}

int UnlhaSetCancel(int cancel) {
    unlha::SetCancel(cancel != 0);
    return 1;
}

int32_t Unlha(uintptr_t, const char* commandLine, char* output, uint32_t outputSize) {
    std::int32_t result = UNLHA_OK;
    unlha::CommandReport report;
    // A null command line is handled as an empty one.
    const std::string line = commandLine ? commandLine : "";
    std::string summary;
    try {
        summary = unlha::RunAddCommand(unlha::ParseCommandLine(line), report);
        // A command that ran to its end but left entries out returns this code, and its report is
        // written instead of the summary.
        if (!report.Empty()) result = UNLHA_ERROR_ENTRIES_LEFT_OUT;
    } catch (const unlha::UnlhaError& e) {
        result = e.Code();
        report.Add(e.Subject(), e.Reason());
    } catch (const std::bad_alloc&) {
        result = UNLHA_ERROR_NO_RESOURCES;
        report.Add(line, "out of memory");
    } catch (const std::exception& e) {
        // Any other standard exception also counts as a lack of resources, reported against the
        // whole command line.
        result = UNLHA_ERROR_NO_RESOURCES;
        report.Add(line, e.what());
    }
    // Only a clean success writes the summary line; every other result writes the report's lines.
    unlha::WriteOutput(result == UNLHA_OK ? summary + "\n" : report.Lines(), output, outputSize);
    return result;
}

}  // extern "C"
