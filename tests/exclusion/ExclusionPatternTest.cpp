/*
 * Tests exclusion patterns. It covers compiling a pattern text and matching it against an entry
 * given by its full path, its path below the source and whether it is a folder. It also covers
 * refusing malformed texts with a fault code, turning a literal path into a pattern, and a list
 * that skips blank rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExclusionList.h"
#include "ExclusionPattern.h"

namespace velko {
namespace {

// Every path lies below the source "/home/me/"; a folder's ends in "/".
constexpr std::string_view kSource = "/home/me/";

struct MatchCase {
    const char* name;
    const char* pattern;
    const char* path;
    bool excluded;
};

class PatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, AgainstEntry) {
    const MatchCase& c = GetParam();
    PatternFault fault = PatternFault::None;
    const std::optional<ExclusionPattern> pattern = ExclusionPattern::Compile(c.pattern, &fault);
    ASSERT_TRUE(pattern) << c.pattern << " refused with fault " << static_cast<int>(fault);
    const std::string_view path = c.path;
    // Each case path must start with the source, because the relative path is cut right after it.
    ASSERT_EQ(path.substr(0, kSource.size()), kSource);
    // A folder is recognised only by its trailing slash.
    const bool isFolder = path.back() == '/';
    EXPECT_EQ(pattern->Matches(path, path.substr(kSource.size()), isFolder), c.excluded)
        << c.pattern << " against " << c.path;
}

// As the table shows, a pattern without an inner slash matches the last name at any depth. One
// with an inner slash is anchored at the source, or at / when it starts with one, and a trailing
// slash limits it to folders. * and ? stay within one name, with ? taking one UTF-8 character or
// one invalid byte. A ** step stands for any number of folders, including none, but a trailing **
// needs something below it. ** inside a name acts as *. Sets take ranges, ! and a leading ]. A
// backslash escapes any character.
const MatchCase kMatchCases[] = {
    // A name at any depth.
    {"NameAtTop", "*.tmp", "/home/me/a.tmp", true},
    {"NameDeep", "*.tmp", "/home/me/x/y/a.tmp", true},
    {"NameOnlyTheLastStep", "*.tmp", "/home/me/x.tmp/a", false},
    {"NameWhole", "*.tmp", "/home/me/a.tmpx", false},
    {"StarStopsAtNothing", "a*", "/home/me/a", true},
    {"StarTakesDots", "*", "/home/me/.hidden", true},
    {"QuestionOneCharacter", "a?c", "/home/me/abc", true},
    {"QuestionNotTwo", "a?c", "/home/me/abbc", false},
    {"QuestionOneUtf8Character", "?.txt", "/home/me/表.txt", true},
    {"CaseSensitive", "*.TMP", "/home/me/a.tmp", false},
    {"LiteralName", "node_modules", "/home/me/web/node_modules/", true},
    {"LiteralNameIsWhole", "node_modules", "/home/me/web/node_modules2/", false},
    {"StarBacktracks", "*a*b", "/home/me/xaxxab", true},
    {"StarBacktracksFails", "*a*b", "/home/me/xaxxa", false},
    // Folders only.
    {"FolderOnlyOnFolder", "cache/", "/home/me/x/cache/", true},
    {"FolderOnlyNotOnFile", "cache/", "/home/me/x/cache", false},
    {"WithoutSlashOnFile", "cache", "/home/me/x/cache", true},
    {"TrailingBlankDropped", "cache/  ", "/home/me/cache/", true},
    // Below the source.
    {"RelativeAtItsPlace", "build/*.o", "/home/me/build/main.o", true},
    {"RelativeAnchored", "build/*.o", "/home/me/src/build/main.o", false},
    {"RelativeStarOneStep", "build/*.o", "/home/me/build/sub/main.o", false},
    {"RelativeFolder", "sub/cache/", "/home/me/sub/cache/", true},
    {"RelativeFolderNotFile", "sub/cache/", "/home/me/sub/cache", false},
    // Absolute.
    {"AbsoluteFolder", "/home/me/Videos/", "/home/me/Videos/", true},
    {"AbsoluteElsewhere", "/home/me/Videos/", "/home/me/x/Videos/", false},
    {"AbsoluteStar", "/home/*/.cache/", "/home/me/.cache/", true},
    {"AbsoluteStarOneStep", "/home/*/.cache/", "/home/me/x/.cache/", false},
    // Any number of folders.
    {"LeadingAnyNone", "**/foo", "/home/me/foo", true},
    {"LeadingAnyMany", "**/foo", "/home/me/a/b/foo", true},
    {"MiddleAnyNone", "a/**/b", "/home/me/a/b", true},
    {"MiddleAnyMany", "a/**/b", "/home/me/a/x/y/b", true},
    {"MiddleAnyWrongEnd", "a/**/b", "/home/me/a/x/y/c", false},
    {"TrailingAnyInside", "a/**", "/home/me/a/x/y", true},
    {"TrailingAnyNotItself", "a/**", "/home/me/a/", false},
    {"AbsoluteAny", "/home/**/.cache/", "/home/me/deep/er/.cache/", true},
    {"AnyRetried", "**/a/b", "/home/me/a/a/b", true},
    {"DoubleStarInStepIsStar", "a**b", "/home/me/axyb", true},
    // Sets.
    {"SetHas", "[abc].txt", "/home/me/b.txt", true},
    {"SetHasNot", "[abc].txt", "/home/me/d.txt", false},
    {"SetRange", "file[0-9]", "/home/me/file7", true},
    {"SetNegated", "file[!0-9]", "/home/me/file7", false},
    {"SetNegatedOther", "file[!0-9]", "/home/me/filex", true},
    {"SetUtf8", "[表裏].txt", "/home/me/裏.txt", true},
    {"SetBracketFirst", "[]x]", "/home/me/]", true},
    {"SetHyphenLast", "[a-]", "/home/me/-", true},
    // Escapes.
    {"EscapedBracket", "\\[draft\\]*", "/home/me/[draft] notes", true},
    {"EscapedBracketNotSet", "\\[draft\\]*", "/home/me/d", false},
    {"EscapedStar", "a\\*", "/home/me/a*", true},
    {"EscapedStarLiteral", "a\\*", "/home/me/ab", false},
    {"EscapedInSet", "[\\]]", "/home/me/]", true},
    {"EscapedBlankKept", "a\\ ", "/home/me/a ", true},
    {"EscapedDoubleStarIsNoFolders", "a/\\*\\*/b", "/home/me/a/x/b", false},
    // Names that are no UTF-8 are bytes of their own.
    {"InvalidByteByStar", "*.o", "/home/me/\xff\xfe.o", true},
    {"InvalidByteByQuestion", "?", "/home/me/\xff", true},
};

// Each case is named by its name field, so a failure points at its row.
INSTANTIATE_TEST_SUITE_P(Table, PatternMatch, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

struct FaultCase {
    const char* name;
    const char* pattern;
    PatternFault fault;
};

class PatternRefused : public testing::TestWithParam<FaultCase> {};

TEST_P(PatternRefused, WithItsFault) {
    PatternFault fault = PatternFault::None;
    EXPECT_FALSE(ExclusionPattern::Compile(GetParam().pattern, &fault));
    EXPECT_EQ(fault, GetParam().fault);
}

// a[] is unclosed because a ] right after [ is taken as a member. A range must run upward. A
// pattern may not end in a lone backslash, consist only of slashes, or hold two slashes in a row,
// even at the start.
const FaultCase kFaultCases[] = {
    {"UnclosedSet", "file[0-9", PatternFault::UnclosedSet},
    {"UnclosedSetEscapedEnd", "a[\\]", PatternFault::UnclosedSet},
    {"UnclosedEmptySet", "a[]", PatternFault::UnclosedSet},
    {"ReversedRange", "[z-a]", PatternFault::ReversedRange},
    {"TrailingEscape", "a\\", PatternFault::TrailingEscape},
    {"SlashAlone", "/", PatternFault::SlashAlone},
    {"SlashesOnly", "//", PatternFault::SlashAlone},
    {"EmptyStep", "a//b", PatternFault::EmptyStep},
    {"EmptyStepAbsolute", "//home", PatternFault::EmptyStep},
    {"EmptyStepBeforeFolderSlash", "a//", PatternFault::EmptyStep},
};

INSTANTIATE_TEST_SUITE_P(Table, PatternRefused, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// A dropped path becomes a pattern for exactly that entry, whatever its name holds.
TEST(PatternForPath, MatchesThatEntryOnly) {
    for (const std::string path : {"/home/me/[draft] *?.txt", "/home/me/a\\b", "/home/me/trailing ", "/home/me/表"}) {
        for (const bool isFolder : {false, true}) {
            // Folders are passed with their trailing slash as well as the folder flag.
            const std::string text = PatternForPath(isFolder ? path + "/" : path, isFolder);
            const std::optional<ExclusionPattern> pattern = ExclusionPattern::Compile(text);
            ASSERT_TRUE(pattern) << text;
            const std::string relative = path.substr(kSource.size());
            EXPECT_TRUE(pattern->Matches(path, relative, isFolder)) << text;
            // A name that only begins with the path must not match, so the [ * ? and backslash in
            // these names have to be taken literally.
            EXPECT_FALSE(pattern->Matches(path + "x", relative + "x", isFolder)) << text;
            // Checked as a file, the entry matches only when its pattern was made for a file,
            // since a folder pattern ends in a slash.
            EXPECT_EQ(pattern->Matches(path, relative, false), !isFolder) << text;
        }
    }
    // A path with no special characters comes out unchanged.
    EXPECT_EQ(PatternForPath("/home/me/Videos/", true), "/home/me/Videos/");
}

TEST(ExclusionList, SkipsBlankRowsAndMatchesAny) {
    // Rows of only blanks or a tab are dropped, and the rest are kept in order.
    const std::string rows[] = {"", "  ", "*.o", "\t", "cache/"};
    const ExclusionList list(rows);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"*.o", "cache/"}));
    EXPECT_TRUE(list.Excludes("/s/a.o", "a.o", false));
    EXPECT_TRUE(list.Excludes("/s/x/cache/", "x/cache/", true));
    // cache/ is limited to folders, so a file named cache is kept.
    EXPECT_FALSE(list.Excludes("/s/cache", "cache", false));
    // A default list has no patterns.
    EXPECT_TRUE(ExclusionList().Empty());
}

}  // namespace
}  // namespace velko
