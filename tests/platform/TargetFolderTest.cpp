// The run's dated folder made level by level: a link or a file in a level's
// place fails that level and nothing is made through it; the levels made are
// 0755 whatever the umask, those found stay as they are.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "TargetFolder.h"
#include "TempFolder.h"

namespace velko {
namespace {

namespace fs = std::filesystem;

TEST(TargetFolder, ALinkOrAFileInALevelsPlaceFailsThatLevel) {
    const struct {
        const char* name;
        const char* planted;  // below the destination
        bool link;            // a link to the outside folder, else a file
        const char* failedLevel;
        int error;
    } cases[] = {
        {"month link", "2612", true, "2612/", ELOOP},
        {"day link", "2612/17", true, "2612/17/", ELOOP},
        {"minute link", "2612/17/0930", true, "2612/17/0930/", ELOOP},
        {"file as the day", "2612/17", false, "2612/17/", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string destination = temp.MakeFolder("dest");
        const std::string outside = temp.MakeFolder("outside");
        const fs::path planted = destination + c.planted;
        fs::create_directories(planted.parent_path());
        if (c.link) {
            fs::create_directory_symlink(outside, planted);
        } else {
            temp.Write("dest/" + std::string(c.planted), "x");
        }

        const TargetFolder target = MakeTargetFolder(destination, "2612/17/0930/");
        EXPECT_LT(target.folder.Get(), 0);
        EXPECT_EQ(target.failedPath, destination + c.failedLevel);
        EXPECT_EQ(target.error, c.error);
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST(TargetFolder, LevelsMadeAre0755WhateverTheUmaskAndFoundOnesStay) {
    for (const mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE(mask);
        TempFolder temp;
        const std::string destination = temp.MakeFolder("dest");
        temp.MakeFolder("dest/2612");
        fs::permissions(destination + "2612", fs::perms(0750));
        const mode_t oldMask = umask(mask);
        const TargetFolder target = MakeTargetFolder(destination, "2612/17/0930/");
        umask(oldMask);
        ASSERT_GE(target.folder.Get(), 0) << target.failedPath;
        const auto mode = [](const std::string& path) {
            struct stat st {};
            EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
            return st.st_mode & 07777;
        };
        EXPECT_EQ(mode(destination + "2612"), 0750u);
        EXPECT_EQ(mode(destination + "2612/17"), 0755u);
        EXPECT_EQ(mode(destination + "2612/17/0930"), 0755u);
        // The same levels again: opened as they are.
        EXPECT_GE(MakeTargetFolder(destination, "2612/17/0930/").folder.Get(), 0);
    }
}

}  // namespace
}  // namespace velko
