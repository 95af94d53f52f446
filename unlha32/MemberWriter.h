#pragma once
// Writes the members of one command in order: folders and links at once, files
// as their compressed pieces come back from the queue. A file is cut into pieces
// so that both cores work on a large one too; every piece carries the window
// before it, so matches run across the cuts as if it were one piece.

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BitWriter.h"
#include "UniqueFd.h"
#include "MemberHeader.h"

namespace unlha {

class ArchiveFile;
class CompressionQueue;
struct CompressionJob;

class MemberWriter {
public:
    MemberWriter(ArchiveFile& archive, CompressionQueue& queue);
    ~MemberWriter();

    // path: the member's name in the archive; a folder's ends in "/". Each
    // throws EntryError, and then leaves nothing of the member behind, when the
    // entry cannot be read or a member cannot hold it; UnlhaError when the
    // archive cannot be written.
    void AddFolder(const std::string& path, const struct stat& st);
    void AddLink(const std::string& path, const std::string& target, const struct stat& st);
    // Reads the open regular file to its end (as it was when opened).
    void AddFile(const std::string& path, velko::UniqueFd file, const struct stat& st);
    // Writes everything still pending.
    void Finish();

    // The keys (see MemberKey) of the members added.
    const std::unordered_set<std::string>& Keys() const { return keys_; }
    unsigned Files() const { return files_; }
    unsigned Folders() const { return folders_; }
    unsigned Links() const { return links_; }

private:
    struct Pending;

    Pending& Push(const std::string& path, const struct stat& st, const char* method,
                  const std::string& linkTarget = std::string());
    void ReadFile(Pending& member, std::uint64_t expected);
    // Takes back the last member queued, while it is being read.
    void DropLast();
    bool OverLimits() const;
    void WriteFront();
    void WriteWhole(Pending& member);
    void FinishPieces(Pending& member);
    void StoreInstead(Pending& member, std::uint64_t dataOffset);

    ArchiveFile& archive_;
    CompressionQueue& queue_;
    std::deque<Pending> pending_;
    std::size_t jobsInFlight_ = 0;
    std::size_t bytesInFlight_ = 0;
    std::unordered_set<std::string> keys_;
    unsigned files_ = 0, folders_ = 0, links_ = 0;
};

}  // namespace unlha
