#pragma once
// A failure of the command: the result code Unlha returns and the report text.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace unlha {

class UnlhaError : public std::runtime_error {
public:
    UnlhaError(std::int32_t code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};

// "what: <path>: <reason from errno>"
std::string SystemMessage(const std::string& what, const std::string& path, int error);

}  // namespace unlha
