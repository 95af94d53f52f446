#pragma once
// A failure that ends the command (nothing is committed): the result code Unlha returns, and what
// failed (a path, or the part of the command at fault) with the reason.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace unlha {

class UnlhaError : public std::runtime_error {
public:
    UnlhaError(std::int32_t code, const std::string& subject, const std::string& reason)
        : std::runtime_error(subject + ": " + reason), code_(code), subject_(subject), reason_(reason) {}
    // reason is errno's text.
    UnlhaError(std::int32_t code, const std::string& subject, int error);

    std::int32_t Code() const { return code_; }
    const std::string& Subject() const { return subject_; }
    const std::string& Reason() const { return reason_; }

private:
    std::int32_t code_;
    std::string subject_;
    std::string reason_;
};

// A failure that concerns one entry of the source only (it cannot be read, or
// an archive member cannot hold it): the entry is left out, the command goes on.
class EntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace unlha
