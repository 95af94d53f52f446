#pragma once
// What a command tells its caller: one line for every failure, "<path>\t<reason>".

#include <cstdint>
#include <string>

namespace unlha {

class CommandReport {
public:
    void Add(const std::string& path, const std::string& reason);
    // reason is errno's text.
    void Add(const std::string& path, int error);
    bool Empty() const { return lines_.empty(); }
    const std::string& Lines() const { return lines_; }

private:
    std::string lines_;
};

// Copies text into output, zero-terminated, in at most size bytes; text that
// does not fit is cut after its last whole line. Nothing is written for size 0.
void WriteOutput(const std::string& text, char* output, std::uint32_t size);

}  // namespace unlha
