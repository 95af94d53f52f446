#include "ArchiverBinding.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ExeFolder.h"

namespace velko {
namespace {

using GetVersionEntry = int (*)();
using FlagEntry = int (*)(int);
using UnlhaEntry = int (*)(std::uintptr_t, const char*, char*, std::uint32_t);

// Entry points are looked up at every call; nothing is cached.
template <typename Entry>
Entry Lookup(void* module, const char* name) {
    return module ? reinterpret_cast<Entry>(dlsym(module, name)) : nullptr;
}

}  // namespace

ArchiverBinding::ArchiverBinding(const char* libraryName)
    : UnlhaModule(dlopen(libraryName, RTLD_NOW | RTLD_LOCAL)) {
    // A sanitizer runtime intercepts dlopen, and the loader then searches with the
    // runtime's RUNPATH instead of the program's: try the program's folder by hand.
    if (!UnlhaModule && !std::strchr(libraryName, '/')) {
        UnlhaModule = dlopen((ExeFolder() + libraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
}

ArchiverBinding::~ArchiverBinding() {
    if (UnlhaModule) dlclose(UnlhaModule);
}

bool ArchiverBinding::UnlhaLoaded() const {
    return UnlhaModule != nullptr;
}

int ArchiverBinding::UnlhaGetVersion() {
    const auto entry = Lookup<GetVersionEntry>(UnlhaModule, "UnlhaGetVersion");
    return entry ? entry() : 0;
}

bool ArchiverBinding::UnlhaSetBackGroundMode(bool mode) {
    const auto entry = Lookup<FlagEntry>(UnlhaModule, "UnlhaSetBackGroundMode");
    return entry ? entry(mode ? 1 : 0) != 0 : false;
}

bool ArchiverBinding::UnlhaSetCancel(bool cancel) {
    const auto entry = Lookup<FlagEntry>(UnlhaModule, "UnlhaSetCancel");
    return entry ? entry(cancel ? 1 : 0) != 0 : false;
}

std::int32_t ArchiverBinding::Unlha(std::uintptr_t window, const std::string& commandLine,
                                    std::string& output, std::uint32_t outputSize) {
    const auto entry = Lookup<UnlhaEntry>(UnlhaModule, "Unlha");
    if (!entry) return kUnlhaNotLoaded;
    std::vector<char> buffer(outputSize, '\0');
    const std::int32_t result = entry(window, commandLine.c_str(), buffer.data(), outputSize);
    // Up to the first zero byte, never past the buffer's end.
    output.assign(buffer.data(), std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
    return result;
}

std::string LhaVersionLabel(ArchiverBinding& binding) {
    if (!binding.UnlhaLoaded()) return "見つかりません ";
    const unsigned version = static_cast<unsigned>(binding.UnlhaGetVersion()) & 0xFFFFu;
    return "ver " + std::to_string(version / 100) + "." + std::to_string(version % 100);
}

}  // namespace velko
