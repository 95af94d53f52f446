// The name a replacement is written under reads back as the file it replaces
// and its writer: what finds the temporaries of killed writers relies on it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "AtomicFile.h"
#include "TempFolder.h"

namespace velko {
namespace {

TEST(ReplacementName, TheNameAReplacementIsWrittenUnderReadsBack) {
    TempFolder temp;
    const Replacement replacement(temp.Path() + "240115_0930.lzh", 0600);
    ASSERT_GE(replacement.Fd(), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    const std::optional<ReplacementName> parsed = ParseReplacementName(names[0]);
    ASSERT_TRUE(parsed) << names[0];
    EXPECT_EQ(parsed->replaces, "240115_0930.lzh");
    EXPECT_EQ(parsed->writer, getpid());
}

TEST(ReplacementName, OtherNamesAreNone) {
    for (const char* name : {"240115_0930.lzh", ".240115_0930.lzh", ".a.lzh.123", ".a.lzh.12x.0", ".a.lzh.1.y",
                             ".a.lzh.12345678.0", "a.lzh.123.0", "..123.0"}) {
        EXPECT_FALSE(ParseReplacementName(name)) << name;
    }
}

}  // namespace
}  // namespace velko
