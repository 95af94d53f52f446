#include "FolderCopy.h"

#include <sys/stat.h>

#include "CopyMetadata.h"
#include "FileSystem.h"

namespace velko {
namespace {

constexpr mode_t kWhileFilled = 0700;

}  // namespace

UniqueFd CreateFolderCopyAt(int parentFd, const char* name) {
    if (mkdirat(parentFd, name, kWhileFilled) != 0) return UniqueFd();
    return UniqueFd(OpenFolderAt(parentFd, name));
}

bool FinishFolderCopy(int sourceFd, int copyFd) {
    struct stat st {};
    return fstat(sourceFd, &st) == 0 && KeepMetadata(sourceFd, copyFd, st);
}

bool CreateFolderCopy(const std::string& path) {
    return mkdir(path.c_str(), kWhileFilled) == 0;
}

bool FinishFolderCopy(const std::string& source, const std::string& copy) {
    const UniqueFd copyFd(OpenFolder(copy));
    const UniqueFd sourceFd(OpenFolder(source));
    return copyFd.Get() >= 0 && (sourceFd.Get() < 0 || FinishFolderCopy(sourceFd.Get(), copyFd.Get()));
}

}  // namespace velko
