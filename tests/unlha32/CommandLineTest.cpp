// The command line as the backup tool builds it, and the faults that stop it.

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

TEST(CommandLine, PartsOfTheToolsCommand) {
    const struct {
        const char* line;
        const char* archive;
        const char* source;
        const char* prefix;
    } cases[] = {
        {R"(a -x1 -r2 "/b/2401/15/240115_0930.lzh" "/home/u/" "Docs/*")", "/b/2401/15/240115_0930.lzh",
         "/home/u/Docs/", "Docs/"},
        {R"(a -x1 -r2 "/b/x.lzh" "/my data/" "表 ソ/*")", "/b/x.lzh", "/my data/表 ソ/", "表 ソ/"},
        // The root: no parent part, and no leading "/" in the stored names.
        {R"(a -x1 -r2 "/b/x.lzh" "" "/*")", "/b/x.lzh", "/", ""},
        {R"(a -x1 -r2 "/b/x.lzh" "" "/srv/data/*")", "/b/x.lzh", "/srv/data/", "srv/data/"},
        // Blanks and tabs between parts, quotes only where needed, switches anywhere.
        {"a\t/b/x.lzh  -r2 /p/ \"./Docs/*\" -x1", "/b/x.lzh", "/p/./Docs/", "Docs/"},
        {R"(a "/b/x.lzh" "/p" "Docs/*")", "/b/x.lzh", "/p/Docs/", "Docs/"},
        // A part that starts with a quote is an operand, even when it looks like a switch.
        {R"(a -e"/b/" "-eggs.lzh" "/p/" "-x1/*")", "-eggs.lzh", "/p/-x1/", "-x1/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AddRequest request = ParseCommandLine(c.line);
        EXPECT_EQ(request.archive, c.archive);
        EXPECT_EQ(request.source, c.source);
        EXPECT_EQ(request.prefix, c.prefix);
    }
}

TEST(CommandLine, ExcludedFolders) {
    const AddRequest request =
        ParseCommandLine(R"(a -x1 -e"/media/usb/Backup 1/" -r2 -e/tmp/ "/b/x.lzh" "/p/" "Docs/*")");
    EXPECT_EQ(request.excludedFolders, (std::vector<std::string>{"/media/usb/Backup 1/", "/tmp/"}));
    EXPECT_EQ(request.archive, "/b/x.lzh");
}

// Patterns keep their blanks and wildcards; a quoted operand that looks like
// one is still an operand.
TEST(CommandLine, ExclusionPatterns) {
    const AddRequest request =
        ParseCommandLine(R"(a -x1 -r2 -p"*.o" -e"/b/" -p"my cache/" -p/home/*/.cache/ "/b/x.lzh" "/p/" "-p*/*")");
    EXPECT_EQ(request.excludedPatterns, (std::vector<std::string>{"*.o", "my cache/", "/home/*/.cache/"}));
    EXPECT_EQ(request.source, "/p/-p*/");
}

TEST(CommandLine, Faults) {
    const struct {
        const char* line;
        int32_t code;
    } cases[] = {
        {R"(a -x1 -r2 "/b/x.lzh "/p/" "Docs/*")", UNLHA_ERROR_COMMAND_LINE},  // a quote missing
        {R"(a -x1 -r2 "/b/x.lzh" "/p/" "Docs/*)", UNLHA_ERROR_COMMAND_LINE},
        {"", UNLHA_ERROR_COMMAND_LINE},
        {"a -x1 -r2", UNLHA_ERROR_COMMAND_LINE},
        {R"(a -x1 -r2 "/b/x.lzh" "/p/")", UNLHA_ERROR_COMMAND_LINE},
        {R"(a -x1 -r2 "" "/p/" "Docs/*")", UNLHA_ERROR_COMMAND_LINE},  // empty archive part
        {R"(a -x1 -r2 "/b/x.lzh" "/p/" "")", UNLHA_ERROR_COMMAND_LINE},  // empty name part
        {R"(a -x1 -r2 "/b/x.lzh" "/p/" "Docs/*" "more/*")", UNLHA_ERROR_COMMAND_LINE},
        {R"(x -x1 -r2 "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_COMMAND},
        {R"(A -x1 -r2 "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_COMMAND},
        {R"(a -x1 -r3 "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_SWITCH},
        {R"(a -d "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_SWITCH},
        {R"(a -e "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_SWITCH},
        {R"(a -p"" "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_UNKNOWN_SWITCH},
        {R"(a -p"a[b" "/b/x.lzh" "/p/" "Docs/*")", UNLHA_ERROR_FILE_PATTERN},
        {R"(a "/b/x.lzh" "/p/" "Docs/")", UNLHA_ERROR_FILE_PATTERN},
        {R"(a "/b/x.lzh" "/p/" "*")", UNLHA_ERROR_FILE_PATTERN},
        {R"(a "/b/x.lzh" "/p/" "../etc/*")", UNLHA_ERROR_FILE_PATTERN},
        {R"(a "/b/x.lzh" "/p/" "Docs/../../*")", UNLHA_ERROR_FILE_PATTERN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            ParseCommandLine(c.line);
            ADD_FAILURE() << "accepted";
        } catch (const UnlhaError& e) {
            EXPECT_EQ(e.Code(), c.code) << e.what();
        }
    }
}

}  // namespace
}  // namespace unlha
