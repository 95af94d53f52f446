// An existing archive that a command extends, with bytes of any kind. The
// archiver either refuses it and leaves it byte for byte as it was, or writes
// an archive that liblhasa reads, that holds the new members, and none of
// whose names leads out of the folder it is extracted in. The names are read
// from the headers here: liblhasa quietly drops a leading "../", so it cannot
// tell.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "LhasaMemory.h"
#include "Unlha32Api.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The folder packed into every archive: "src/a.txt" and "src/sub/" (which
// replace members of an old archive of those names).
const std::string& SourceParent() {
    static const std::string parent = [] {
        const std::string folder = velko::fuzz::ScratchFolder() + "parent/";
        std::filesystem::create_directories(folder + "src/sub");
        std::ofstream(folder + "src/a.txt") << "a member that every command adds\n";
        return folder;
    }();
    return parent;
}

unsigned Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

// The names of the level-2 headers (the only kind the archiver writes): the
// folder extension (0xFF between folders) before the file name extension.
std::vector<std::string> StoredNames(const std::vector<std::uint8_t>& archive) {
    std::vector<std::string> names;
    for (std::size_t at = 0; archive.at(at) != 0;) {
        const unsigned headerSize = Little(archive, at, 2);
        FUZZ_CHECK(archive.at(at + 20) == 2);
        std::string file, folder;
        for (std::size_t next = at + 24; Little(archive, next, 2) != 0;) {
            const unsigned size = Little(archive, next, 2);
            FUZZ_CHECK(size >= 3 && next + size <= at + headerSize);
            const std::string data(archive.begin() + next + 3, archive.begin() + next + size);
            if (archive.at(next + 2) == 0x01) file = data;
            if (archive.at(next + 2) == 0x02) folder = data;
            next += size;
        }
        std::replace(folder.begin(), folder.end(), '\xFF', '/');
        if (!folder.empty() && !folder.ends_with("/")) folder += "/";
        names.push_back(folder + file.substr(0, file.find('|')));
        at += headerSize + Little(archive, at + 7, 4);
    }
    return names;
}

bool Holds(const std::vector<velko::fuzz::LhasaMember>& members, const std::string& name) {
    return std::any_of(members.begin(), members.end(), [&](const auto& member) { return member.name == name; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string archive = velko::fuzz::ScratchFolder() + "old.lzh";
    const std::vector<std::uint8_t> before(data, data + size);
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const std::string command = "a -x1 -r2 \"" + archive + "\" \"" + SourceParent() + "\" \"src/*\"";
    char output[1024];
    const std::int32_t result = Unlha(0, command.c_str(), output, sizeof output);
    if (result != UNLHA_OK) {
        FUZZ_CHECK(result == UNLHA_ERROR_BAD_ARCHIVE);
        FUZZ_CHECK(ReadFile(archive) == before);
        return 0;
    }
    const std::vector<std::uint8_t> written = ReadFile(archive);
    FUZZ_CHECK(Holds(velko::fuzz::ReadWithLhasa(written, false), "src/a.txt"));
    for (const std::string& name : StoredNames(written)) FUZZ_CHECK(!velko::fuzz::ClimbsOut(name));
    return 0;
}
