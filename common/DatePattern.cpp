/*
 * Formats a date-time by walking the pattern from its front. At each step it counts how often the
 * current character repeats, uses the longest token that run allows, and appends zero-padded
 * digits, a weekday name or the single character itself.
 */
#include "DatePattern.h"

#include <cstdio>

namespace velko {
namespace {

// The short weekday names of the Japanese locale, Sunday first.
constexpr const char* kShortDayNames[] = {"日", "月", "火", "水", "木", "金", "土"};

void AppendNumber(std::string& out, int number, int width) {
    char buffer[16];
    // The width pads with zeros but never cuts, so year 12345 keeps all five digits.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
    out += buffer;
}

// How many times c repeats at the start of text.
std::size_t RunLength(std::string_view text, char c) {
    std::size_t n = 0;
    while (n < text.size() && text[n] == c) ++n;
    return n;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, DateTime value) {
    const CivilDate date = DecodeDate(value);
    const TimeOfDay time = DecodeTime(value);
    std::string out;
    out.reserve(pattern.size() + 8);
    while (!pattern.empty()) {
        const char c = pattern.front();
        const std::size_t run = RunLength(pattern, c);
        std::size_t used = 1;
        // Longer tokens are tried first, so three y give the two-digit year and then a literal y:
        // "yyy" on 2024 yields "24y".
        if (c == 'y' && run >= 4) {
            AppendNumber(out, date.year, 4);
            used = 4;
        } else if (c == 'y' && run >= 2) {
            AppendNumber(out, date.year % 100, 2);
            used = 2;
        } else if (c == 'm' && run >= 2) {
            AppendNumber(out, date.month, 2);
            used = 2;
        } else if (c == 'd' && run >= 3) {
            // DayOfWeek counts from 1 for Sunday, matching the Sunday-first table; "ddd" on 15
            // March 2024 gives 金.
            out += kShortDayNames[DayOfWeek(value) - 1];
            used = 3;
        } else if (c == 'd' && run >= 2) {
            AppendNumber(out, date.day, 2);
            used = 2;
        } else if (c == 'h' && run >= 2) {
            AppendNumber(out, time.hour, 2);
            used = 2;
        } else if (c == 'n' && run >= 2) {
            AppendNumber(out, time.minute, 2);
            used = 2;
        } else if (c == 's' && run >= 2) {
            AppendNumber(out, time.second, 2);
            used = 2;
        } else {
            out += c;
        }
        pattern.remove_prefix(used);
    }
    return out;
}

}  // namespace velko
