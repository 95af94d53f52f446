// The library's three entry points.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "AddCommand.h"
#include "CommandLine.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace {

constexpr int kVersion = 117;

void WriteReport(const std::string& report, char* output, std::uint32_t outputSize) {
    if (!output || outputSize == 0) return;
    const std::size_t n = std::min<std::size_t>(report.size(), outputSize - 1);
    std::memcpy(output, report.data(), n);
    output[n] = '\0';
}

}  // namespace

extern "C" {

int UnlhaGetVersion(void) {
    return kVersion;
}

int UnlhaSetBackGroundMode(int) {
    return 1;
}

int32_t Unlha(uintptr_t, const char* commandLine, char* output, uint32_t outputSize) {
    std::int32_t result = UNLHA_OK;
    std::string report;
    try {
        report = unlha::RunAddCommand(unlha::ParseCommandLine(commandLine ? commandLine : ""));
    } catch (const unlha::UnlhaError& e) {
        result = e.Code();
        report = e.what();
    } catch (const std::bad_alloc&) {
        result = UNLHA_ERROR_NO_RESOURCES;
        report = "out of memory";
    } catch (const std::exception& e) {
        result = UNLHA_ERROR_NO_RESOURCES;
        report = e.what();
    }
    WriteReport(report, output, outputSize);
    return result;
}

}  // extern "C"
