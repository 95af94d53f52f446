/*
 * Gives the running program's folder, read from the /proc/self/exe link.
 */
#include "ExeFolder.h"

#include <filesystem>

#include "FolderPath.h"

namespace velko {

std::string ExeFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the working folder is used instead.
    if (error) return WithTrailingSlash(std::filesystem::current_path(error).string());
    return WithTrailingSlash(exe.parent_path().string());
}

}  // namespace velko
