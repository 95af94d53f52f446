#include "AddCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "ArchiveFile.h"
#include "Cancel.h"
#include "CompressionQueue.h"
#include "FolderLock.h"
#include "UniqueFd.h"
#include "FileSystem.h"
#include "FolderSet.h"
#include "MemberWriter.h"
#include "SourceWalk.h"
#include "StaleTemporaries.h"
#include "StoredArchive.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

const std::uint8_t kEndOfArchive = 0;

unsigned WorkerCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The new archive holds the old members first, then the new ones; an old member
// that a new one replaces is taken out by copying the archive once more without it.
void DropReplaced(const StoredArchive& old, const std::vector<bool>& replaced, ArchiveFile& written,
                  std::uint64_t newMembersAt, ArchiveFile& result) {
    const auto& members = old.Members();
    for (std::size_t i = 0; i < members.size();) {
        if (replaced[i]) {
            ++i;
            continue;
        }
        // Runs of kept members go in one copy.
        std::size_t j = i;
        while (j < members.size() && !replaced[j]) ++j;
        const std::uint64_t from = members[i].offset;
        result.CopyFrom(old.Fd(), from, members[j - 1].offset + members[j - 1].size - from);
        i = j;
    }
    result.CopyFrom(written.FlushedFd(), newMembersAt, written.Size() - newMembersAt);
}

// Extending a file that another user owns, or may write to, would hand that
// user what we pack.
void RefuseOthersArchive(const StoredArchive& old, const std::string& path) {
    struct stat st {};
    if (old.Fd() < 0 || fstat(old.Fd(), &st) != 0) return;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, path, "another user owns it or may write to it");
    }
}

}  // namespace

std::string RunAddCommand(const AddRequest& request, CommandReport& report) {
    if (!velko::IsExistingFolder(request.source)) {
        throw UnlhaError(UNLHA_ERROR_SOURCE_MISSING, request.source, "no such folder");
    }
    velko::FolderSet excluded;
    for (const std::string& folder : request.excludedFolders) excluded.Add(folder);
    // Two commands on one archive at once (a scheduled run while the user runs
    // one) would each rename their own archive into place, and the first one's
    // members would be lost: commands on the same folder take turns instead.
    const std::string folder = std::filesystem::path(request.archive).parent_path().string();
    const velko::FolderLock lock(folder);
    if (!lock.Held()) {
        if (lock.Error() != EWOULDBLOCK) throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, folder, lock.Error());
        throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, folder, "another command on this folder did not end in time");
    }
    RemoveStaleTemporaries(request.archive);
    const StoredArchive old(request.archive);
    RefuseOthersArchive(old, request.archive);
    ArchiveFile written(request.archive);

    if (!old.Members().empty()) {
        const StoredMember& last = old.Members().back();
        written.CopyFrom(old.Fd(), 0, last.offset + last.size);
    }
    const std::uint64_t newMembersAt = written.Size();
    unsigned files, folders, links;
    std::vector<bool> replaced(old.Members().size(), false);
    std::size_t replacedCount = 0;
    {
        CompressionQueue queue(WorkerCount());
        MemberWriter writer(written, queue);
        SourceWalk walk(writer, [&](const struct stat& st) {
            return written.IsSameFile(st.st_dev, st.st_ino) || old.IsSameFile(st.st_dev, st.st_ino) ||
                   excluded.Contains(st);
        }, velko::ExclusionList(request.excludedPatterns), report);
        walk.Add(request.source, request.prefix);
        writer.Finish();
        files = writer.Files();
        folders = writer.Folders();
        links = writer.Links();
        for (std::size_t i = 0; i < replaced.size(); ++i) {
            replaced[i] = writer.Keys().count(old.Members()[i].key) != 0;
            replacedCount += replaced[i];
        }
    }
    // Stopped while the last members were written: nothing is committed.
    ThrowIfCancelled();
    written.Write(&kEndOfArchive, 1);

    if (replacedCount == 0) {
        written.Commit();
    } else {
        ArchiveFile result(request.archive);
        DropReplaced(old, replaced, written, newMembersAt, result);
        result.Commit();
    }
    std::string summary = std::to_string(files) + " files, " + std::to_string(folders) + " folders";
    if (links) summary += ", " + std::to_string(links) + " links";
    summary += " added to " + request.archive;
    if (replacedCount) summary += ", " + std::to_string(replacedCount) + " replaced";
    return summary;
}

}  // namespace unlha
