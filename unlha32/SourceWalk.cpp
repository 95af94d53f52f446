#include "SourceWalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "Cancel.h"
#include "CommandReport.h"
#include "FileSystem.h"
#include "MemberWriter.h"
#include "TreeWalk.h"
#include "UniqueFd.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

// An entry removed since its folder was listed is not there to be saved.
class Vanished {};

[[noreturn]] void CannotRead(int error) {
    if (error == ENOENT) throw Vanished();
    throw EntryError(std::strerror(error));
}

}  // namespace

// Every entry becomes a member named by the prefix and its path below the source.
class SourceWalk::Policy final : public velko::WalkPolicy {
public:
    Policy(SourceWalk& walk, std::string prefix) : walk_(walk), prefix_(std::move(prefix)) {}

    bool StopRequested() const override { return CancelRequested(); }

    velko::FolderDecision EnterFolder(const velko::WalkEntry& folder, int openedFd) override {
        struct stat st {};
        if (fstat(openedFd, &st) != 0) {
            Failure(folder.path, errno);
            return velko::FolderDecision::LeaveOut;
        }
        if (walk_.skip_(st)) return velko::FolderDecision::LeaveOut;
        const bool added = Attempt(folder.path, [&] { walk_.writer_.AddFolder(Member(folder), st); });
        return added ? velko::FolderDecision::Enter : velko::FolderDecision::LeaveOut;
    }

    bool VisitEntry(const velko::WalkEntry& entry) override {
        Attempt(entry.path, [&] {
            switch (entry.kind) {
                case velko::EntryKind::File: AddFile(entry); break;
                case velko::EntryKind::Link: AddLink(entry); break;
                case velko::EntryKind::Folder:
                case velko::EntryKind::Other: break;
            }
        });
        return true;
    }

    bool Failure(const std::string& path, int error) override {
        if (error != ENOENT) walk_.report_.Add(path, error);
        return true;
    }

    const velko::ExclusionList* Exclusions() const override { return &walk_.patterns_; }

private:
    // Runs one entry's step; true when it went through. A failure of the entry
    // is reported, a vanished entry is not.
    template <typename Step>
    bool Attempt(const std::string& path, Step step) {
        try {
            step();
            return true;
        } catch (const Vanished&) {
            return false;
        } catch (const EntryError& e) {
            walk_.report_.Add(path, e.what());
            return false;
        }
    }

    std::string Member(const velko::WalkEntry& entry) const { return prefix_ + std::string(entry.relative); }

    void AddFile(const velko::WalkEntry& entry) {
        // Not following a link that took the file's place, and not waiting on a
        // FIFO that did.
        velko::UniqueFd file(openat(entry.folderFd, entry.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.Get() < 0) CannotRead(errno);
        struct stat st {};
        if (fstat(file.Get(), &st) != 0) CannotRead(errno);
        if (!S_ISREG(st.st_mode) || walk_.skip_(st)) return;
        walk_.writer_.AddFile(Member(entry), std::move(file), st);
    }

    void AddLink(const velko::WalkEntry& entry) {
        struct stat st {};
        if (fstatat(entry.folderFd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) CannotRead(errno);
        // Some links report no size; PATH_MAX holds any target then.
        std::string target(std::max<std::size_t>(st.st_size + 1, PATH_MAX), '\0');
        const ssize_t n = readlinkat(entry.folderFd, entry.name, target.data(), target.size());
        if (n < 0) CannotRead(errno);
        target.resize(static_cast<std::size_t>(n));
        walk_.writer_.AddLink(Member(entry), target, st);
    }

    SourceWalk& walk_;
    const std::string prefix_;
};

SourceWalk::SourceWalk(MemberWriter& writer, Skip skip, velko::ExclusionList patterns, CommandReport& report)
    : writer_(writer), skip_(std::move(skip)), patterns_(std::move(patterns)), report_(report) {}

void SourceWalk::Add(const std::string& source, const std::string& prefix) {
    const velko::UniqueFd folder(velko::OpenFolder(source));
    struct stat st {};
    if (folder.Get() < 0 || fstat(folder.Get(), &st) != 0) {
        // It was there a moment ago: the system tells why it cannot be opened.
        throw UnlhaError(UNLHA_ERROR_SOURCE_MISSING, source, errno);
    }
    if (skip_(st)) return;
    if (!prefix.empty()) {
        try {
            writer_.AddFolder(prefix, st);
        } catch (const EntryError& e) {
            report_.Add(source, e.what());
            return;
        }
    }
    Policy policy(*this, prefix);
    velko::WalkTree(folder.Get(), source, policy, velko::WalkOrder::ByName);
    ThrowIfCancelled();
}

}  // namespace unlha
