#include "FolderPath.h"

namespace velko {

std::string WithTrailingSlash(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string WithoutTrailingSlash(std::string_view folder) {
    return std::string(folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder);
}

SourceParts SplitSource(std::string_view folderWithSlash) {
    // In UTF-8 no byte of a multibyte character equals "/", so a byte search is
    // a character search. The search starts before the trailing "/".
    if (folderWithSlash.size() >= 2) {
        const std::size_t cut = folderWithSlash.rfind('/', folderWithSlash.size() - 2);
        if (cut != std::string_view::npos) {
            return {std::string(folderWithSlash.substr(0, cut + 1)),
                    std::string(folderWithSlash.substr(cut + 1))};
        }
    }
    return {std::string(), std::string(folderWithSlash)};
}

}  // namespace velko
