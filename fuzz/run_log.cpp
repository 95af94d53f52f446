// The month's log as the monitor reads it back, on bytes of any kind: a line
// read holds no line break, and the notice of a block is its outcome line
// with at most one reason line after it. The newest run start, where there
// is one, is a moment some START line names. And whatever a path or reason holds, its
// detail line is one line: a tab, then no line break and no control byte.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "BlockNotice.h"
#include "FuzzCheck.h"
#include "LastRun.h"
#include "LogBlock.h"
#include "RunLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string line = velko::DetailLine(bytes);
    FUZZ_CHECK(line.front() == '\t');
    for (const char c : std::string_view(line).substr(1)) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
    }

    // The log's lines as a save writes them and a load reads them back.
    const std::string file = velko::fuzz::ScratchFolder() + "/2401.log";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    velko::RunLog log;
    log.LoadLog(file);
    for (const std::string& read : log.Lines()) FUZZ_CHECK(read.find('\n') == std::string::npos);
    const std::string notice = velko::FailureNotice(log.Lines(), velko::EncodeDateTime(2000, 1, 1, 0, 0, 0));
    const std::size_t breaks = static_cast<std::size_t>(std::count(notice.begin(), notice.end(), '\n'));
    FUZZ_CHECK(breaks <= 1);

    if (const std::optional<velko::DateTime> newest = velko::NewestRunStart(log.Lines())) {
        const std::string stamp = velko::LogStamp(*newest);
        FUZZ_CHECK(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const std::string& read) {
            return velko::StartStamp(read) == std::optional<std::string_view>(stamp);
        }));
    }
    return 0;
}
