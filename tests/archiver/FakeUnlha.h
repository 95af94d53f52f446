#pragma once
// What the stand-in archiver answers and what it was given.

#include <atomic>
#include <cstdint>
#include <string>

struct FakeUnlhaState {
    int version = 117;
    std::string output;  // written into the buffer as is, cut at its size
    std::int32_t result = 0;
    // While set, Unlha does not return: a test looks at the program meanwhile.
    std::atomic<bool> hold = false;
    // A file each call writes, as an archiver writes its archive (none when empty).
    std::string writePath;
    std::string writeBytes;

    int backGroundMode = -1;
    std::uintptr_t window = 0;
    std::string commandLine;
    std::uint32_t outputSize = 0;
};
