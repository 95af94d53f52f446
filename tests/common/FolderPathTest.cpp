/*
 * Tests two path helpers: adding a trailing slash only when one is missing, and splitting a folder
 * path that ends in a slash into its parent and its last name.
 */
#include <gtest/gtest.h>

#include "FolderPath.h"

namespace velko {
namespace {

TEST(FolderPath, TrailingSlashIsAddedOnce) {
    EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/a/b/"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/データ/表"), "/データ/表/");
    EXPECT_EQ(WithTrailingSlash(""), "/");
}

TEST(FolderPath, SplitSource) {
    const struct {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        {"/home/u/Docs/", "/home/u/", "Docs/"},
        {"/data/", "/", "data/"},
        {"/", "", "/"},
        {"/home/表/", "/home/", "表/"},
        {"/home/ソ/", "/home/", "ソ/"},
        {"/表/ソ/", "/表/", "ソ/"},
        {"relative/", "", "relative/"},
        {"a/b/", "a/", "b/"},
    };
    for (const auto& c : cases) {
        // The root splits into an empty parent and the name "/", and a relative single name also
        // has an empty parent. Multibyte names split as whole names.
        const SourceParts parts = SplitSource(c.path);
        EXPECT_EQ(parts.parent, c.parent) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

}  // namespace
}  // namespace velko
