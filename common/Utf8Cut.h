#pragma once

#include <cstddef>
#include <string_view>

namespace velko {

// The longest beginning of text within maxBytes that does not end inside a
// UTF-8 character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace velko
