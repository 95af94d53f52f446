/*
 * Gives UnlhaError's errno constructor, which delegates with std::strerror's text as the reason.
 */
#include "UnlhaError.h"

#include <cstring>

namespace unlha {

UnlhaError::UnlhaError(std::int32_t code, const std::string& subject, int error)
    : UnlhaError(code, subject, std::strerror(error)) {}

}  // namespace unlha
