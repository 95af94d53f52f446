#include "FolderPath.h"

namespace velko {

std::string WithTrailingSlash(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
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
