#include "ArchiveReadBack.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Members are compared without a folder's trailing "/".
std::string Key(std::string name) {
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

bool StillThere(const std::string& diskPath) {
    struct stat st {};
    return lstat(diskPath.c_str(), &st) == 0 || errno != ENOENT;
}

struct ReaderParts {
    std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, fclose};
    std::unique_ptr<LHAInputStream, void (*)(LHAInputStream*)> stream{nullptr, lha_input_stream_free};
    std::unique_ptr<LHAReader, void (*)(LHAReader*)> reader{nullptr, lha_reader_free};
};

}  // namespace

// Every entry the archiver would store: folders, files and links, not FIFOs,
// sockets or devices, nor the excluded folder.
class ArchiveReadBack::Expectation final : public WalkPolicy {
public:
    Expectation(ArchiveReadBack& check, std::string prefix) : check_(check), prefix_(std::move(prefix)) {}

    FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) override {
        struct stat st {};
        if (check_.hasExcluded_ && fstat(openedFd, &st) == 0 && st.st_dev == check_.excludedDevice_ &&
            st.st_ino == check_.excludedInode_) {
            return FolderDecision::LeaveOut;
        }
        Expect(folder);
        return FolderDecision::Enter;
    }

    bool VisitEntry(const WalkEntry& entry) override {
        if (entry.kind == EntryKind::File || entry.kind == EntryKind::Link) Expect(entry);
        return true;
    }

    // What cannot be listed now is not expected; the archiver reports it.
    bool Failure(const std::string&, int) override { return true; }

private:
    void Expect(const WalkEntry& entry) { check_.expected_[Key(prefix_ + std::string(entry.relative))] = entry.path; }

    ArchiveReadBack& check_;
    const std::string prefix_;
};

ArchiveReadBack::ArchiveReadBack(const std::string& excludedFolder) {
    struct stat st {};
    hasExcluded_ = stat(excludedFolder.c_str(), &st) == 0;
    excludedDevice_ = st.st_dev;
    excludedInode_ = st.st_ino;
}

void ArchiveReadBack::ExpectSource(const std::string& source, const std::string& prefix) {
    const UniqueFd folder(open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return;
    if (!prefix.empty()) expected_[Key(prefix)] = source;
    Expectation policy(*this, prefix);
    WalkTree(folder.Get(), source, policy, WalkOrder::AsListed);
}

void ArchiveReadBack::LeftOut(const std::string& diskPath) {
    leftOut_.insert(diskPath);
}

bool ArchiveReadBack::WasLeftOut(const std::string& diskPath) const {
    if (leftOut_.count(diskPath)) return true;
    // Or one of the folders above it.
    for (std::size_t slash = diskPath.find('/'); slash != std::string::npos && slash + 1 < diskPath.size();
         slash = diskPath.find('/', slash + 1)) {
        if (leftOut_.count(diskPath.substr(0, slash + 1))) return true;
    }
    return false;
}

std::vector<std::string> ArchiveReadBack::Check(const std::string& archive) const {
    std::vector<std::string> faults;
    ReaderParts parts;
    parts.file.reset(fopen(archive.c_str(), "rbe"));
    if (!parts.file) return {archive + ": " + std::strerror(errno)};
    parts.stream.reset(lha_input_stream_from_FILE(parts.file.get()));
    if (parts.stream) parts.reader.reset(lha_reader_new(parts.stream.get()));
    if (!parts.reader) return {archive + ": " + std::strerror(ENOMEM)};
    // Every folder once, as it is stored.
    lha_reader_set_dir_policy(parts.reader.get(), LHA_READER_DIR_PLAIN);

    std::unordered_set<std::string> found;
    while (const LHAFileHeader* header = lha_reader_next_file(parts.reader.get())) {
        const std::string name =
            Key(std::string(header->path ? header->path : "") + (header->filename ? header->filename : ""));
        found.insert(name);
        const bool hasData = std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) != 0;
        if (hasData && !lha_reader_check(parts.reader.get(), nullptr, nullptr)) {
            faults.push_back(name + ": the data does not decode to what was packed (CRC error)");
        }
    }
    for (const auto& [name, diskPath] : expected_) {
        // An entry removed while the run packed it is not missing.
        if (!found.count(name) && !WasLeftOut(diskPath) && StillThere(diskPath)) {
            faults.push_back(name + ": not in the archive");
        }
    }
    return faults;
}

}  // namespace velko
