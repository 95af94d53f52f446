/*
 * Tests ProfileFile, which holds an INI text, answers Value lookups by section and key, gives back
 * its text with Content and edits it with SetValue. Reading follows Windows profile-file rules, an
 * unchanged profile is written back byte for byte, and edits touch only the lines they must.
 */
#include <gtest/gtest.h>

#include <string>

#include "ProfileFile.h"

namespace velko {
namespace {

using namespace std::string_literals;

// Maps an absent value to <missing> so a missing key and an empty value give different strings in
// the expectations.
std::string ValueOr(const ProfileFile& profile, const char* section, const char* key,
                    const char* missing = "<missing>") {
    const auto value = profile.Value(section, key);
    return value ? std::string(*value) : missing;
}

// Names match ignoring case and surrounding blanks, only the first matching section counts, the
// first of duplicate keys wins, a matching pair of quotes is dropped but a lone or mixed quote
// stays, a value ends at a NUL byte or the line end, the first = splits key from value, and lines
// before any section are never found.
TEST(ProfileFile, ReadsValuesTheWayWindowsProfileFilesDo) {
    const ProfileFile profile(
        "; a comment = not a key\n"
        "top=before any section\n"
        "  [ backup ]  ; trailing text\n"
        "Plain=1\n"
        "  Spaced \t=\t  value with  inner blanks \t\n"
        "DQ=\"  quoted  \"\n"
        "SQ=' single '\n"
        "Mixed=\"not a pair'\n"
        "Lone=\"\n"
        "Nul=abc\0def\n"
        "Empty=\n"
        "Dup=first\n"
        "dup=second\n"
        ";Commented=1\n"
        "NoEquals\n"
        "=no key\n"
        "Eq=a=b\n"
        "[Other]\n"
        "Plain=other\n"
        "[BACKUP]\n"
        "Plain=ignored second section\n"
        "Later=ignored\n"s);
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"plain", "1"},
        {"PLAIN", "1"},
        {" Plain ", "1"},
        {"spaced", "value with  inner blanks"},
        {"DQ", "  quoted  "},
        {"SQ", " single "},
        {"Mixed", "\"not a pair'"},
        {"Lone", "\""},
        {"Nul", "abc"},
        {"Empty", ""},
        {"Dup", "first"},
        {"Commented", "<missing>"},
        {";Commented", "<missing>"},
        {"NoEquals", "<missing>"},
        {"Eq", "a=b"},
        {"top", "<missing>"},
        {"Later", "<missing>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueOr(profile, "Backup", c.key), c.expected) << c.key;
    }
    EXPECT_EQ(ValueOr(profile, "other", "plain"), "other");
    EXPECT_EQ(ValueOr(profile, "Missing", "Plain"), "<missing>");
}

// The CR of a CRLF break is not part of the value, so B's trailing blank is trimmed just as on LF
// lines.
TEST(ProfileFile, CrLfLinesReadLikeLfLines) {
    const ProfileFile profile("[Backup]\r\nA=1\r\nB= 2 \r\nC=\"x\"\r\n");
    EXPECT_EQ(ValueOr(profile, "Backup", "A"), "1");
    EXPECT_EQ(ValueOr(profile, "Backup", "B"), "2");
    EXPECT_EQ(ValueOr(profile, "Backup", "C"), "x");
}

TEST(ProfileFile, UnchangedProfileIsWrittenBackByteForByte) {
    const std::string texts[] = {
        "",
        "[Backup]\nA=1\n",
        "[Backup]\r\nA=1\r\n; note\r\n\r\n",
        "mixed\r\nbreaks\nand no final break",
        "\0\xff\xfe junk \x01\n[\n]\n=\n"s,
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(ProfileFile(text).Content(), text);
    }
}

// A replaced value keeps the key's own spelling and spacing, new keys go after the last key line
// of the first matching section rather than after the junk line, and an unknown section is added
// at the end.
TEST(ProfileFile, SetValueReplacesInPlaceAndKeepsEveryOtherLine) {
    ProfileFile profile(
        "; settings\n"
        "[Other]\n"
        "A=other\n"
        "\n"
        "[backup]\n"
        "  a =  old\n"
        "; keep me\n"
        "B=2\n"
        "junk line\n"
        "\n"
        "[Backup]\n"
        "A=duplicate section\n");
    profile.SetValue("Backup", "A", "new");
    profile.SetValue("Backup", "C", "3");
    profile.SetValue("Backup", "D", "4");
    profile.SetValue("Backup", "c", "33");
    profile.SetValue("Third", "X", "");
    EXPECT_EQ(profile.Content(),
              "; settings\n"
              "[Other]\n"
              "A=other\n"
              "\n"
              "[backup]\n"
              "  a =  new\n"
              "; keep me\n"
              "B=2\n"
              "c=33\n"
              "D=4\n"
              "junk line\n"
              "\n"
              "[Backup]\n"
              "A=duplicate section\n"
              "[Third]\n"
              "X=\n");
    EXPECT_EQ(ValueOr(profile, "BACKUP", "a"), "new");
    EXPECT_EQ(ValueOr(profile, "Backup", "C"), "33");
    EXPECT_EQ(ValueOr(profile, "third", "x"), "");
}

// Added lines copy the file's own break; a last line without a break gets one first, and a profile
// with no breaks at all uses LF.
TEST(ProfileFile, AddedLinesFollowTheFilesLineBreaks) {
    ProfileFile crlf("[Backup]\r\nA=1\r\n[Next]\r\nZ=9");
    crlf.SetValue("Backup", "B", "2");
    crlf.SetValue("Next", "Y", "8");
    crlf.SetValue("New", "K", "v");
    EXPECT_EQ(crlf.Content(), "[Backup]\r\nA=1\r\nB=2\r\n[Next]\r\nZ=9\r\nY=8\r\n[New]\r\nK=v\r\n");

    ProfileFile fresh;
    fresh.SetValue("Backup", "A", "1");
    EXPECT_EQ(fresh.Content(), "[Backup]\nA=1\n");

    ProfileFile headerOnly("[Backup]");
    headerOnly.SetValue("Backup", "A", "1");
    EXPECT_EQ(headerOnly.Content(), "[Backup]\nA=1\n");
}

}  // namespace
}  // namespace velko
