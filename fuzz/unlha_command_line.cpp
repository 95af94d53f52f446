// The archiver's command line, as any caller of Unlha may send it. A line is
// either refused with the archiver's own error or gives a request whose stored
// names stay below the archive's root: no "..", no leading "/". Written out
// again with every part quoted, the request parses to itself.

#include <cstdint>
#include <string>

#include "CommandLine.h"
#include "FuzzCheck.h"
#include "UnlhaError.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    unlha::AddRequest request;
    try {
        request = unlha::ParseCommandLine(line);
    } catch (const unlha::UnlhaError& e) {
        FUZZ_CHECK(e.Code() >= 0x8001 && e.Code() <= 0x8004);
        return 0;
    }
    FUZZ_CHECK(!request.archive.empty());
    FUZZ_CHECK(request.source.ends_with("/"));
    FUZZ_CHECK(!velko::fuzz::ClimbsOut(request.prefix));
    FUZZ_CHECK(request.prefix.empty() || request.prefix.ends_with("/"));
    FUZZ_CHECK(request.prefix.find("//") == std::string::npos);

    // A quote cannot be written inside a quoted part, and a ".." that the
    // parent part may hold would be refused in the name part (a leading "/" is fine).
    if (velko::fuzz::ClimbsOut(request.source.substr(request.source.starts_with("/") ? 1 : 0))) return 0;
    std::string again = "a -x1 -r2";
    for (const std::string& folder : request.excludedFolders) {
        if (folder.find('"') != std::string::npos) return 0;
        again += " -e" + Quoted(folder);
    }
    if (request.archive.find('"') != std::string::npos || request.source.find('"') != std::string::npos) return 0;
    again += " " + Quoted(request.archive) + " \"\" " + Quoted(request.source + "*");
    const unlha::AddRequest reparsed = unlha::ParseCommandLine(again);
    FUZZ_CHECK(reparsed.archive == request.archive);
    FUZZ_CHECK(reparsed.source == request.source);
    FUZZ_CHECK(reparsed.excludedFolders == request.excludedFolders);
    return 0;
}
