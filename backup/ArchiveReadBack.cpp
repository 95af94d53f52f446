#include "ArchiveReadBack.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "ArchiveCuts.h"
#include "FileRange.h"
#include "FileSystem.h"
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

// liblhasa reads a part of the archive as if it were an archive of its own.
int ReadRange(void* range, void* buffer, std::size_t size) {
    return static_cast<int>(static_cast<FileRange*>(range)->Read(buffer, std::min<std::size_t>(size, INT_MAX)));
}
int SkipInRange(void* range, std::size_t bytes) {
    return static_cast<FileRange*>(range)->Skip(bytes) ? 1 : 0;
}
void LeaveRangeOpen(void*) {}
const LHAInputStreamType kRangeStream = {ReadRange, SkipInRange, LeaveRangeOpen};

struct PartFindings {
    std::vector<std::string> members;
    std::vector<std::string> faults;
};

// Decodes every member of [begin, end), which must end where a member ends.
PartFindings ReadPart(int fd, std::uint64_t begin, std::uint64_t end, std::stop_token stop) {
    PartFindings findings;
    FileRange range(fd, begin, end);
    const std::unique_ptr<LHAInputStream, void (*)(LHAInputStream*)> stream(
        lha_input_stream_new(&kRangeStream, &range), lha_input_stream_free);
    const std::unique_ptr<LHAReader, void (*)(LHAReader*)> reader(
        stream ? lha_reader_new(stream.get()) : nullptr, lha_reader_free);
    if (!reader) throw std::bad_alloc();
    // Every folder once, as it is stored.
    lha_reader_set_dir_policy(reader.get(), LHA_READER_DIR_PLAIN);
    std::uint64_t nextMember = begin;
    while (const LHAFileHeader* header = stop.stop_requested() ? nullptr : lha_reader_next_file(reader.get())) {
        nextMember += header->raw_data_len + header->compressed_length;
        std::string name =
            Key(std::string(header->path ? header->path : "") + (header->filename ? header->filename : ""));
        const bool hasData = std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) != 0;
        if (hasData && !lha_reader_check(reader.get(), nullptr, nullptr)) {
            findings.faults.push_back(name + ": the data does not decode to what was packed (CRC error)");
        }
        findings.members.push_back(std::move(name));
    }
    // The reader stops quietly at anything it cannot read: what is left unread
    // is a fault of its own, named from the first member not read.
    if (range.Error()) {
        findings.faults.push_back("byte " + std::to_string(nextMember) + ": " + std::strerror(range.Error()));
    } else if (range.Position() != end) {
        findings.faults.push_back("byte " + std::to_string(nextMember) + ": the archive cannot be read on from here");
    }
    return findings;
}

// Every core (up to eight) decodes at once; a part is a quarter of a core's
// share, so that one slow part does not keep the others waiting.
unsigned ReadingThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}
constexpr unsigned kPartsPerThread = 4;
// Below this an archive is read in one part: threads would cost more than they save.
constexpr std::uint64_t kSplitFrom = 1 << 20;

}  // namespace

// Every entry the archiver would store: folders, files and links, not FIFOs,
// sockets or devices, nor the excluded folder and the excluded entries.
class ArchiveReadBack::Expectation final : public WalkPolicy {
public:
    Expectation(ArchiveReadBack& check, std::string prefix, const ExclusionList& patterns)
        : check_(check), prefix_(std::move(prefix)), patterns_(patterns) {}
    const ExclusionList* Exclusions() const override { return &patterns_; }

    FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) override {
        if (check_.excluded_.Contains(openedFd)) return FolderDecision::LeaveOut;
        Expect(folder);
        return FolderDecision::Enter;
    }

    bool VisitEntry(const WalkEntry& entry) override {
        if (entry.kind == EntryKind::File || entry.kind == EntryKind::Link) Expect(entry);
        return true;
    }

    // What cannot be listed now is not expected; the archiver reports it.
    bool Failure(const std::string&, int) override { return true; }
    bool StopRequested() const override { return check_.stop_.stop_requested(); }

private:
    void Expect(const WalkEntry& entry) { check_.expected_[Key(prefix_ + std::string(entry.relative))] = entry.path; }

    ArchiveReadBack& check_;
    const std::string prefix_;
    const ExclusionList& patterns_;
};

ArchiveReadBack::ArchiveReadBack(const std::string& excludedFolder, std::stop_token stop)
    : stop_(stop) {
    excluded_.Add(excludedFolder);
}

void ArchiveReadBack::ExpectSource(const std::string& source, const std::string& prefix,
                                   const ExclusionList& patterns) {
    const UniqueFd folder(OpenFolder(source));
    if (folder.Get() < 0) return;
    if (!prefix.empty()) expected_[Key(prefix)] = source;
    Expectation policy(*this, prefix, patterns);
    WalkTree(folder.Get(), source, policy);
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
    const UniqueFd file(open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0) return {std::strerror(errno)};
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const unsigned threads = size >= kSplitFrom ? ReadingThreads() : 1;
    std::vector<std::uint64_t> cuts = CutAtMembers(file.Get(), size, threads > 1 ? threads * kPartsPerThread : 1);
    cuts.push_back(size);

    std::vector<PartFindings> parts(cuts.size() - 1);
    std::atomic<std::size_t> nextPart = 0;
    std::atomic<bool> outOfMemory = false;
    auto readParts = [&] {
        for (std::size_t k; (k = nextPart++) < parts.size();) {
            try {
                parts[k] = ReadPart(file.Get(), cuts[k], cuts[k + 1], stop_);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < std::min<std::size_t>(threads, parts.size()); ++i) {
        try {
            helpers.emplace_back(readParts);
        } catch (const std::system_error&) {
            break;  // fewer threads only take longer
        }
    }
    readParts();
    for (std::thread& helper : helpers) helper.join();
    if (stop_.stop_requested()) return {};
    if (outOfMemory) return {std::strerror(ENOMEM)};

    std::vector<std::string> faults;
    std::unordered_set<std::string> found;
    for (PartFindings& part : parts) {
        faults.insert(faults.end(), part.faults.begin(), part.faults.end());
        found.insert(part.members.begin(), part.members.end());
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
