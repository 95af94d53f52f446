/*
 * Tests IntOrDefault, which reads a whole text as a 32-bit integer or else returns the given
 * default.
 */
#include <gtest/gtest.h>

#include "IntOrDefault.h"

namespace velko {
namespace {

// Decimal input takes an optional sign and leading spaces, but no tabs or trailing text, and must
// fit the signed range. Hex input follows $, x, X or 0x, takes no sign and may use all 32 bits, so
// 0xFFFFFFFF reads as -1.
TEST(IntOrDefault, Forms) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"+7", 7},
        {"-2", -2},
        {"  830", 830},
        {"007", 7},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        // Everything below falls back.
        {"", -99},
        {"   ", -99},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"0x100000000", -99},
        {"12 ", -99},
        {"1 2", -99},
        {"yes", -99},
        {"+", -99},
        {"-", -99},
        {"0x", -99},
        {"$", -99},
        {"-$10", -99},
        {"1.5", -99},
        {"\t5", -99},
        {"12:3", -99},
    };
    for (const auto& c : cases) EXPECT_EQ(IntOrDefault(c.text, -99), c.expected) << '"' << c.text << '"';
}

TEST(IntOrDefault, TwoDigitSlicesOfTimeTexts) {
    EXPECT_EQ(IntOrDefault(std::string_view("0830").substr(0, 2), -1), 8);
    EXPECT_EQ(IntOrDefault(std::string_view(" 830").substr(0, 2), -1), 8);
    // This slice is "8 ", and its trailing blank makes it fall back.
    EXPECT_EQ(IntOrDefault(std::string_view("8 30").substr(0, 2), -1), -1);
}

}  // namespace
}  // namespace velko
