#include "StoredArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "MemberHeader.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

bool ReadExactly(int fd, std::uint8_t* p, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

StoredArchive::StoredArchive(const std::string& path) {
    // Owned from here on, so that an archive refused below is closed again.
    fd_ = velko::UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd_.Get() < 0) {
        if (errno == ENOENT) return;
        if (errno == ELOOP) throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, path, "it is a symbolic link");
        throw UnlhaError(UNLHA_ERROR_BAD_ARCHIVE, path, errno);
    }
    struct stat st {};
    if (fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw UnlhaError(UNLHA_ERROR_BAD_ARCHIVE, path, "not an archive file");
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);

    auto bad = [&](const std::string& why) {
        return UnlhaError(UNLHA_ERROR_BAD_ARCHIVE, path, why);
    };
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> header;
    for (;;) {
        // The end: a zero byte as the last one, or (leniently) no marker at all.
        std::uint8_t first[2];
        if (offset == fileSize) break;
        if (!ReadExactly(fd_.Get(), first, 1, offset)) throw bad("cannot read the archive");
        if (first[0] == 0) {
            // Anything after the end marker would be lost by extending: refuse.
            if (offset + 1 != fileSize) throw bad("data after the end of the archive");
            break;
        }
        if (!ReadExactly(fd_.Get(), first, 2, offset)) throw bad("broken member header");
        const std::size_t headerSize = first[0] | (first[1] << 8);
        header.resize(headerSize);
        HeaderSummary summary;
        if (headerSize < kFixedHeaderSize || offset + headerSize > fileSize ||
            !ReadExactly(fd_.Get(), header.data(), headerSize, offset) || !DecodeHeader(header, summary)) {
            throw bad("broken member header");
        }
        // Kept as it is, such a member would go on into every archive made from this one.
        if (LeadsOutOfFolder(summary.key)) throw bad("a member name leads out of the folder: " + summary.key);
        const std::uint64_t size = headerSize + std::uint64_t{summary.packedSize};
        if (offset + size > fileSize) throw bad("member data cut short");
        members_.push_back({offset, size, std::move(summary.key)});
        offset += size;
    }
}

bool StoredArchive::IsSameFile(dev_t device, ino_t inode) const {
    return fd_.Get() >= 0 && device == device_ && inode == inode_;
}

}  // namespace unlha
