// A stand-in archiver library whose answers the binding tests set.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "FakeUnlha.h"

namespace {
FakeUnlhaState state;
}

extern "C" {

__attribute__((visibility("default"))) FakeUnlhaState* FakeUnlha() {
    return &state;
}

__attribute__((visibility("default"))) int UnlhaGetVersion() {
    return state.version;
}

__attribute__((visibility("default"))) int UnlhaSetBackGroundMode(int mode) {
    state.backGroundMode = mode;
    return 1;
}

__attribute__((visibility("default"))) int32_t Unlha(uintptr_t window, const char* commandLine,
                                                     char* output, uint32_t outputSize) {
    state.window = window;
    state.commandLine = commandLine;
    state.outputSize = outputSize;
    while (state.hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!state.writePath.empty()) std::ofstream(state.writePath, std::ios::binary) << state.writeBytes;
    // Writes as much of the scripted output as fits, without adding a zero.
    if (outputSize > 0) {
        std::memcpy(output, state.output.data(), std::min<std::size_t>(state.output.size(), outputSize));
    }
    return state.result;
}

}  // extern "C"
