#pragma once
// Copying bytes from one open file to another, in the kernel where the file
// systems allow it (copy_file_range), through a buffer where they do not.

#include <sys/types.h>

#include <cstdint>
#include <stop_token>

namespace velko {

// Copies up to size bytes from in to out, stopping early at the end of in.
// A null offset means the descriptor's own position, which then moves; a given
// one is advanced instead. Returns the bytes copied, or -1 with errno set and,
// where asked, whether writing (rather than reading) failed. A stop request
// is heard between pieces of some megabytes: -1 with ECANCELED.
std::int64_t CopyRange(int in, off_t* inOffset, int out, off_t* outOffset, std::uint64_t size,
                       bool* writeFailed = nullptr, std::stop_token stop = {});

}  // namespace velko
