/*
 * Builds path-tab-reason failure lines and copies them into the caller's buffer, cut after the
 * last whole line that fits.
 */
#include "CommandReport.h"

#include <cstring>

namespace unlha {

void CommandReport::Add(const std::string& path, const std::string& reason) {
    lines_ += path + "\t" + reason + "\n";
}

void CommandReport::Add(const std::string& path, int error) {
    Add(path, std::strerror(error));
}

void WriteOutput(const std::string& text, char* output, std::uint32_t size) {
    if (!output || size == 0) return;
    std::size_t n = text.size();
    if (n >= size) {
        // A cut line would name a path that does not exist.
        const std::size_t lastLineEnd = size >= 2 ? text.rfind('\n', size - 2) : std::string::npos;
        // For example, with size 10 and two 5-byte lines, the search from index 8 finds the
        // newline at 4, so n is 5.
        n = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    }
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

}  // namespace unlha
