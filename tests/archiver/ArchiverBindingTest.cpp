// The backup tool's binding of the archiver library: with the real library found
// beside the program, without any, with one that lacks the entry points, and
// with a stand-in whose answers the tests set.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ArchiverBinding.h"
#include "FakeUnlha.h"
#include "FileSystem.h"
#include "TempFolder.h"

namespace velko {
namespace {

TEST(ArchiverBinding, RealLibraryBesideTheProgram) {
    // Found by the plain name through the program's RUNPATH $ORIGIN.
    ArchiverBinding binding;
    ASSERT_TRUE(binding.UnlhaLoaded());
    EXPECT_EQ(LhaVersionLabel(binding), "ver 1.17");
    EXPECT_TRUE(binding.UnlhaSetBackGroundMode(false));

    TempFolder temp;
    temp.Write("data/Docs/a.txt", "alpha");
    const std::string command =
        "a -x1 -r2 \"" + temp.Path() + "x.lzh\" \"" + temp.Path() + "data/\" \"Docs/*\"";
    std::string output = "before";
    EXPECT_EQ(binding.Unlha(0, command, output, 0), 0);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(IsExistingFile(temp.Path() + "x.lzh"));
    EXPECT_NE(binding.Unlha(0, "x", output, 100), 0);
    EXPECT_EQ(output, "x\tunknown command\n");
}

TEST(ArchiverBinding, WithoutLibrary) {
    ArchiverBinding binding("libvelko-no-such-archiver.so");
    EXPECT_FALSE(binding.UnlhaLoaded());
    EXPECT_EQ(LhaVersionLabel(binding), "見つかりません ");
    EXPECT_EQ(binding.UnlhaGetVersion(), 0);
    EXPECT_FALSE(binding.UnlhaSetBackGroundMode(false));
    std::string output = "untouched";
    EXPECT_EQ(binding.Unlha(0, "a", output, 100), 32792);
    EXPECT_EQ(output, "untouched");
}

TEST(ArchiverBinding, LibraryWithoutTheEntryPoints) {
    // Loaded, but each call goes as if there were no library.
    ArchiverBinding binding("libm.so.6");
    ASSERT_TRUE(binding.UnlhaLoaded());
    EXPECT_EQ(binding.UnlhaGetVersion(), 0);
    EXPECT_FALSE(binding.UnlhaSetBackGroundMode(true));
    std::string output = "untouched";
    EXPECT_EQ(binding.Unlha(0, "a", output, 100), 32792);
    EXPECT_EQ(output, "untouched");
}

class StandIn : public ::testing::Test {
protected:
    StandIn() {
        // The binding's own handle: loading the same file again gives the same library.
        void* module = dlopen(FAKE_UNLHA_PATH, RTLD_NOW | RTLD_NOLOAD);
        fake = reinterpret_cast<FakeUnlhaState* (*)()>(dlsym(module, "FakeUnlha"))();
        dlclose(module);
    }
    ArchiverBinding binding{FAKE_UNLHA_PATH};
    FakeUnlhaState* fake = nullptr;
};

TEST_F(StandIn, VersionLabelFromTheLow16Bits) {
    const struct {
        int version;
        const char* label;
    } cases[] = {
        {117, "ver 1.17"}, {105, "ver 1.5"},  {200, "ver 2.0"},
        {0x10075, "ver 1.17"}, {0, "ver 0.0"}, {65535, "ver 655.35"},
    };
    for (const auto& c : cases) {
        fake->version = c.version;
        EXPECT_EQ(LhaVersionLabel(binding), c.label) << c.version;
    }
}

TEST_F(StandIn, ArgumentsPassedAndOutputReadUpToZeroWithinTheBuffer) {
    std::string output;
    fake->result = 0x8009;
    fake->output = std::string("abc\0def", 7);
    EXPECT_EQ(binding.Unlha(0x1234, "a -x1 \"x\"", output, 16), 0x8009);
    EXPECT_EQ(fake->window, 0x1234u);
    EXPECT_EQ(fake->commandLine, "a -x1 \"x\"");
    EXPECT_EQ(fake->outputSize, 16u);
    EXPECT_EQ(output, "abc");

    // No zero within the buffer: the text ends with the buffer.
    fake->output = std::string(100, 'z');
    binding.Unlha(0, "a", output, 10);
    EXPECT_EQ(output, std::string(10, 'z'));

    output = "before";
    binding.Unlha(0, "a", output, 0);
    EXPECT_EQ(fake->outputSize, 0u);
    EXPECT_EQ(output, "");

    EXPECT_TRUE(binding.UnlhaSetBackGroundMode(false));
    EXPECT_EQ(fake->backGroundMode, 0);
}

}  // namespace
}  // namespace velko
