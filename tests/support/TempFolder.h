/*
 * Creates a unique scratch folder under the system temp folder and removes it, with everything
 * below it, when the object is destroyed. Write and MakeFolder build paths below it and create any
 * missing parents. Before removal, the destructor gives the owner full rights on the top folder,
 * so tests that made it read-only are still cleaned up.
 */
#pragma once
// A scratch folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>
#include <string>

namespace velko {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in the buffer with a unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "velko-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // Errors are ignored so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that only one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing "/".
    std::string Path() const { return path_.string() + "/"; }

    // Writes a file below the folder, making its parents.
    std::string Write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps bytes such as CR LF exactly as given.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string MakeFolder(const std::string& relative) const {
        const std::filesystem::path folder = path_ / relative;
        std::filesystem::create_directories(folder);
        return folder.string() + "/";
    }

private:
    std::filesystem::path path_;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velko
