#pragma once
// Texts made from a date-time by a pattern: yy, yyyy, mm, dd, ddd, hh, nn, ss,
// every number two digits with a leading zero (yyyy four); "/" and ":" are the
// date and time separators; every other character is copied.

#include <string>
#include <string_view>

#include "DateTime.h"

namespace velko {

std::string FormatDateTime(std::string_view pattern, DateTime value);

}  // namespace velko
