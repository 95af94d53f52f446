/*
 * Makes a folder copy with mode 0700, closed to all but its maker, and later gives it the source's
 * metadata through KeepMetadata. CreateFolderCopyAt must come before the filling, and
 * FinishFolderCopy after it.
 */
#include "FolderCopy.h"

#include <sys/stat.h>

#include "CopyMetadata.h"
#include "FileSystem.h"

namespace velko {
namespace {

constexpr mode_t kWhileFilled = 0700;

}  // namespace

UniqueFd CreateFolderCopyAt(int parentFd, const char* name) {
    // An existing name fails here rather than being reused as the copy.
    if (mkdirat(parentFd, name, kWhileFilled) != 0) return UniqueFd();
    return UniqueFd(OpenFolderAt(parentFd, name));
}

bool FinishFolderCopy(int sourceFd, int copyFd) {
    struct stat st {};
    return fstat(sourceFd, &st) == 0 && KeepMetadata(sourceFd, copyFd, st);
}

bool FinishFolderCopy(const std::string& source, int copyFd) {
    const UniqueFd sourceFd(OpenFolder(source));
    return sourceFd.Get() < 0 || FinishFolderCopy(sourceFd.Get(), copyFd);
}

}  // namespace velko
