#include "MemberWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ArchiveFile.h"
#include "Cancel.h"
#include "CompressionQueue.h"
#include "Crc16.h"
#include "MatchFinder.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// What may wait for the workers or for its turn to be written.
constexpr std::size_t kMaxBytesInFlight = std::size_t{8} << 20;
constexpr std::size_t kMaxPending = 256;
constexpr std::uint64_t kMaxMemberSize = 0xFFFFFFFFu;

std::uint32_t HeaderTime(const struct stat& st) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(st.st_mtime, 0, 0xFFFFFFFF));
}

// Reads up to size bytes at offset; fewer only at the end of the file.
std::size_t ReadAt(int fd, std::uint8_t* p, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    ThrowIfCancelled();
    while (done < size) {
        const ssize_t n = pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EntryError(std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

struct MemberWriter::Pending {
    MemberHeader header;
    bool isFile = false;
    velko::UniqueFd file;  // kept for a second read should storing beat compressing
    std::deque<std::shared_ptr<CompressionJob>> jobs;
    bool complete = false;  // read to the end: size and CRC are known
    bool started = false;   // the header is written, pieces follow
    std::uint64_t headerOffset = 0;
    std::vector<std::uint8_t> headerBytes;
    BitJoiner joiner;
};

MemberWriter::MemberWriter(ArchiveFile& archive, CompressionQueue& queue)
    : archive_(archive), queue_(queue) {}

MemberWriter::~MemberWriter() = default;

MemberWriter::Pending& MemberWriter::Push(const std::string& path, const struct stat& st,
                                          const char* method, const std::string& linkTarget) {
    // The header is made here, so that a name it cannot hold is refused before
    // anything of the member is queued. Sizes and CRC are patched in later.
    MemberHeader header;
    std::memcpy(header.method, method, 6);
    header.path = path;
    header.linkTarget = linkTarget;
    header.mtime = HeaderTime(st);
    header.mode = static_cast<std::uint16_t>(st.st_mode);
    header.uid = st.st_uid;
    header.gid = st.st_gid;
    // The header separates folders with 0xFF: a name holding that byte would be
    // read back as another path ("a", 0xFF, ".." as "a/..").
    if (path.find('\xFF') != std::string::npos || linkTarget.find('\xFF') != std::string::npos) {
        throw EntryError("the name holds the byte 0xFF, which an archive member name cannot hold");
    }
    // A link is stored as "name|target", read back as cut at the first "|".
    if (!linkTarget.empty() && path.substr(path.rfind('/') + 1).find('|') != std::string::npos) {
        throw EntryError("the link's name holds \"|\", which a link member's name cannot hold");
    }
    std::vector<std::uint8_t> headerBytes;
    if (!EncodeHeader(header, headerBytes)) throw EntryError("the name is too long for an archive member");
    Pending& member = pending_.emplace_back();
    member.header = std::move(header);
    member.headerBytes = std::move(headerBytes);
    keys_.insert(MemberKey(path));
    return member;
}

void MemberWriter::AddFolder(const std::string& path, const struct stat& st) {
    Push(path, st, "-lhd-").complete = true;
    ++folders_;
    while (OverLimits()) WriteFront();
}

void MemberWriter::AddLink(const std::string& path, const std::string& target, const struct stat& st) {
    Push(path, st, "-lhd-", target).complete = true;
    ++links_;
    while (OverLimits()) WriteFront();
}

void MemberWriter::AddFile(const std::string& path, velko::UniqueFd file, const struct stat& st) {
    const auto expected = static_cast<std::uint64_t>(st.st_size);
    if (expected > kMaxMemberSize) throw EntryError("the file is larger than an archive member can hold (4 GiB)");
    Pending& member = Push(path, st, "-lh5-");
    member.isFile = true;
    member.file = std::move(file);
    try {
        ReadFile(member, expected);
    } catch (const EntryError&) {
        DropLast();
        throw;
    }
    ++files_;
}

void MemberWriter::ReadFile(Pending& member, std::uint64_t expected) {
    Crc16 crc;
    std::uint64_t total = 0;
    std::vector<std::uint8_t> window;  // the end of what was read so far
    std::size_t pieces = 0;
    for (; total < expected; ++pieces) {
        auto job = std::make_shared<CompressionJob>();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, expected - total));
        job->history = window.size();
        job->input.resize(window.size() + want);
        std::copy(window.begin(), window.end(), job->input.begin());
        const std::size_t got = ReadAt(member.file.Get(), job->input.data() + job->history, want, total);
        if (got == 0) break;  // the file shrank meanwhile
        job->input.resize(job->history + got);
        // A file read whole in one piece is stored as it is unless coding
        // makes it at least a byte smaller: beyond that, coding it is wasted.
        if (total == 0 && got == expected) job->bitLimit = (std::uint64_t{got} - 1) * 8;
        crc.Update(job->input.data() + job->history, got);
        total += got;
        const std::size_t keep = std::min<std::size_t>(job->input.size(), MatchFinder::kMaxDistance);
        window.assign(job->input.end() - static_cast<std::ptrdiff_t>(keep), job->input.end());

        member.jobs.push_back(job);
        ++jobsInFlight_;
        bytesInFlight_ += job->input.size();
        queue_.Submit(job);
        while (OverLimits()) WriteFront();
    }
    member.header.originalSize = static_cast<std::uint32_t>(total);
    member.header.crc = crc.Value();
    // Only a member written piece by piece may need its file again; the others
    // give theirs back now, so that waiting members hold no open files.
    if (pieces <= 1 && !member.started) member.file = velko::UniqueFd();
    member.complete = true;
}

void MemberWriter::DropLast() {
    // The member being read is the last one queued; only the one at the front
    // can have been started, so all that was written after its header is its own.
    Pending& member = pending_.back();
    for (const auto& job : member.jobs) {
        queue_.Wait(*job);
        --jobsInFlight_;
        bytesInFlight_ -= job->input.size();
    }
    if (member.started) archive_.TruncateTo(member.headerOffset);
    keys_.erase(MemberKey(member.header.path));
    pending_.pop_back();
}

void MemberWriter::Finish() {
    while (!pending_.empty()) WriteFront();
}

bool MemberWriter::OverLimits() const {
    return bytesInFlight_ > kMaxBytesInFlight || pending_.size() + jobsInFlight_ > kMaxPending;
}

void MemberWriter::WriteFront() {
    Pending& member = pending_.front();
    if (!member.isFile) {
        archive_.Write(member.headerBytes);
        pending_.pop_front();
        return;
    }
    if (!member.started && member.complete && member.jobs.size() <= 1) {
        WriteWhole(member);
        pending_.pop_front();
        return;
    }
    if (!member.started) {
        // A file of several pieces: its header is finished once all are written.
        member.headerOffset = archive_.Size();
        archive_.Write(member.headerBytes);
        member.started = true;
    }
    if (!member.jobs.empty()) {
        const std::shared_ptr<CompressionJob> job = std::move(member.jobs.front());
        member.jobs.pop_front();
        queue_.Wait(*job);
        std::vector<std::uint8_t> bytes;
        member.joiner.Append(job->output, bytes);
        archive_.Write(bytes);
        --jobsInFlight_;
        bytesInFlight_ -= job->input.size();
    }
    if (member.jobs.empty() && member.complete) {
        FinishPieces(member);
        pending_.pop_front();
    }
}

void MemberWriter::WriteWhole(Pending& member) {
    MemberHeader& header = member.header;
    const CompressionJob* job = nullptr;
    if (!member.jobs.empty()) {
        job = member.jobs.front().get();
        queue_.Wait(*member.jobs.front());
        --jobsInFlight_;
        bytesInFlight_ -= job->input.size();
    }
    const bool compressed = job && job->coded && job->output.bytes.size() < header.originalSize;
    std::memcpy(header.method, compressed ? "-lh5-" : "-lh0-", 6);
    header.packedSize = compressed ? static_cast<std::uint32_t>(job->output.bytes.size()) : header.originalSize;
    PatchHeader(member.headerBytes, header);
    archive_.Write(member.headerBytes);
    if (compressed) {
        archive_.Write(job->output.bytes);
    } else if (job) {
        archive_.Write(job->input.data() + job->history, job->input.size() - job->history);
    }
}

void MemberWriter::FinishPieces(Pending& member) {
    std::vector<std::uint8_t> last;
    member.joiner.Finish(last);
    archive_.Write(last);
    const std::uint64_t dataOffset = member.headerOffset + member.headerBytes.size();
    const std::uint64_t packed = archive_.Size() - dataOffset;
    if (packed >= member.header.originalSize) {
        StoreInstead(member, dataOffset);
    } else {
        member.header.packedSize = static_cast<std::uint32_t>(packed);
    }
    PatchHeader(member.headerBytes, member.header);
    archive_.WriteAt(member.headerOffset, member.headerBytes);
}

void MemberWriter::StoreInstead(Pending& member, std::uint64_t dataOffset) {
    // Compression did not pay: the data goes in as it is, read once more (and
    // checked once more, should the file have changed meanwhile).
    archive_.TruncateTo(dataOffset);
    MemberHeader& header = member.header;
    std::vector<std::uint8_t> piece(kPieceSize);
    Crc16 crc;
    std::uint64_t total = 0;
    while (total < header.originalSize) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), header.originalSize - total));
        std::size_t got = 0;
        try {
            got = ReadAt(member.file.Get(), piece.data(), want, total);
        } catch (const EntryError& e) {
            // Its compressed form is gone already, and later members may be
            // waiting behind it: the command cannot go on without it.
            throw UnlhaError(UNLHA_ERROR_CANNOT_READ, header.path, e.what());
        }
        if (got == 0) break;
        crc.Update(piece.data(), got);
        archive_.Write(piece.data(), got);
        total += got;
    }
    std::memcpy(header.method, "-lh0-", 6);
    header.originalSize = header.packedSize = static_cast<std::uint32_t>(total);
    header.crc = crc.Value();
}

}  // namespace unlha
