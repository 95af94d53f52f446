#pragma once
// What the fuzz targets share: a failed property ends the process loudly, so
// that libFuzzer keeps the input and the replay test fails on it; and a
// scratch folder in memory for targets that must go through real files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Not assert(): it must hold in release builds too.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

namespace velko::fuzz {

// A folder of this process, made on first use and removed at its exit. It lies
// in /dev/shm where there is one: the targets sync what they write, and tens
// of thousands of syncs a minute would hammer a disk.
inline const std::string& ScratchFolder() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
        std::string pattern = base + "/velko-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("velko fuzz scratch folder");
            std::abort();
        }
        return Folder{pattern + "/"};
    }();
    return folder.path;
}

// Would a member of this name, extracted, leave the folder it is extracted in?
inline bool ClimbsOut(const std::string& name) {
    return name.starts_with("/") || ("/" + name + "/").find("/../") != std::string::npos;
}

}  // namespace velko::fuzz
