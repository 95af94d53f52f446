#pragma once
// What a copy run saved: the entries it wrote anew, the files it shared with
// an earlier backup (or with another name of the same file), and the bytes
// written. Told in one log line after the last source.

#include <cstdint>
#include <string>

namespace velko {

struct CopyTally {
    int copied = 0;
    int shared = 0;
    std::int64_t bytesWritten = 0;
};

// "コピー 1,204 件 (52.3 MB)、共有 18,796 件", without the leading tab; a MB is
// 1,000,000 bytes.
std::string CopySummary(const CopyTally& tally);

}  // namespace velko
