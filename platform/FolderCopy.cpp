#include "FolderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "CopyMetadata.h"
#include "FileSystem.h"

namespace velko {
namespace {

constexpr mode_t kWhileFilled = 0700;

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool Finish(const UniqueFd& source, int copyFd) {
    if (source.Get() < 0) return true;
    struct stat st {};
    return fstat(source.Get(), &st) == 0 && KeepMetadata(source.Get(), copyFd, st);
}

}  // namespace

UniqueFd CreateFolderCopyAt(int parentFd, const char* name) {
    if (mkdirat(parentFd, name, kWhileFilled) != 0) return UniqueFd();
    return UniqueFd(OpenFolderAt(parentFd, name));
}

bool FinishFolderCopyAt(int sourceParentFd, const char* name, int copyFd) {
    return Finish(UniqueFd(OpenFolderAt(sourceParentFd, name)), copyFd);
}

bool CreateFolderCopy(const std::string& path) {
    return mkdir(path.c_str(), kWhileFilled) == 0;
}

bool FinishFolderCopy(const std::string& source, const std::string& copy) {
    const UniqueFd copyFd(OpenFolder(copy));
    return copyFd.Get() >= 0 && Finish(UniqueFd(OpenFolder(source)), copyFd.Get());
}

}  // namespace velko
