#pragma once
// Folder paths as the programs build them: a folder path always ends in "/",
// file and subfolder paths are made by plain concatenation.

#include <string>
#include <string_view>

namespace velko {

// Appends "/" unless the path ends with one; an empty path becomes "/".
std::string WithTrailingSlash(std::string_view path);
// A folder path without its trailing "/", so that opening it refuses a link in
// its last place (a trailing "/" would follow one); the root stays "/".
std::string WithoutTrailingSlash(std::string_view folder);

// A source folder split for the copy and the archiver: the parent part up to and
// including the last "/" before the trailing one, and the name part with its
// trailing "/". "/home/u/Docs/" gives "/home/u/" and "Docs/"; "/" gives no parent.
struct SourceParts {
    std::string parent;
    std::string name;
};
SourceParts SplitSource(std::string_view folderWithSlash);

}  // namespace velko
