#include "core/Errors.h"
#include "core/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace snv;
using snv::test::TempDir;

TEST(IniFile, ReadsSectionsAndKeysIgnoringCaseWithRawValues)
{
    const TIniFile ini = TIniFile::fromText(
        "; a comment=not a key\r\n"
        "[Paths]\r\n"
        "  Folder =  C:\\Data\\a,b \"q\"  \r\n"
        "empty=\r\n"
        "noequals line\r\n"
        "folder=second occurrence\r\n"
        "[ paths ]\r\n"
        "Other=from the second section\r\n");

    EXPECT_EQ(ini.readString("PATHS", "FOLDER"), "C:\\Data\\a,b \"q\"");
    EXPECT_EQ(ini.readString("paths", "empty"), "");
    EXPECT_EQ(ini.readString("Paths", "noequals line"), std::nullopt);
    // Only the first section of a name is read.
    EXPECT_EQ(ini.readString("Paths", "Other"), std::nullopt);
    EXPECT_EQ(ini.readString("Paths", "; a comment"), std::nullopt);
    EXPECT_EQ(ini.readString("Missing", "Folder", "fallback"), "fallback");
    EXPECT_TRUE(ini.sectionExists("pAtHs"));
    EXPECT_FALSE(ini.valueExists("Paths", "Nothing"));
}

TEST(IniFile, ReadsEveryKindOfLineEnd)
{
    for (const char* text : {"[S]\nA=1\nB=2", "[S]\r\nA=1\r\nB=2\r\n", "[S]\rA=1\rB=2\r",
                             "\xEF\xBB\xBF[S]\r\nA=1\nB=2"}) {
        const TIniFile ini = TIniFile::fromText(text);
        EXPECT_EQ(ini.readString("S", "A"), "1") << text;
        EXPECT_EQ(ini.readString("S", "B"), "2") << text;
    }
}

TEST(IniFile, WritingKeepsEveryOtherLineAndUsesCrLf)
{
    TIniFile ini = TIniFile::fromText("\xEF\xBB\xBF"
                                      "# header comment\n"
                                      "[Settings]\n"
                                      "MEDIUM = Water\n"
                                      "Unknown=a,b\\c\n"
                                      "\n"
                                      "[Other]\n"
                                      "X=1\n");
    ini.writeString("settings", "Medium", "Air");        // existing key, other spelling
    ini.writeString("Settings", "ShowHints", "-1");      // new key in an existing section
    ini.writeString("NewSection", "Key", "  spaced  ");  // new section

    EXPECT_EQ(ini.toText(), "\xEF\xBB\xBF"
                            "# header comment\r\n"
                            "[Settings]\r\n"
                            "MEDIUM=Air\r\n"
                            "Unknown=a,b\\c\r\n"
                            "ShowHints=-1\r\n"
                            "\r\n"
                            "[Other]\r\n"
                            "X=1\r\n"
                            "\r\n"
                            "[NewSection]\r\n"
                            "Key=spaced\r\n");
    // The written text reads back the same.
    const TIniFile again = TIniFile::fromText(ini.toText());
    EXPECT_EQ(again.toText(), ini.toText());
    EXPECT_EQ(again.readString("SETTINGS", "medium"), "Air");
}

TEST(IniFile, EmptyFileGetsSectionsWithoutLeadingBlankLine)
{
    TIniFile ini;
    ini.writeString("A", "k", "1");
    ini.writeString("B", "k", "2");
    EXPECT_EQ(ini.toText(), "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");
}

TEST(IniFile, RefusesWhatTheFileCannotHold)
{
    TIniFile ini;
    EXPECT_THROW(ini.writeString("S", "Path", "/a\nb"), EConvertError);
    EXPECT_THROW(ini.writeString("S", "Path", "/a\rb"), EConvertError);
    EXPECT_THROW(ini.writeString("S", "a=b", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S]", "k", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("", "k", "1"), std::invalid_argument);
    EXPECT_EQ(ini.toText(), "");
}

TEST(IniFile, FilesThatAreNotTextAreRefused)
{
    TempDir dir;
    EXPECT_EQ(TIniFile::fromFile(dir.file("missing.ini")).toText(), "");
    EXPECT_THROW(TIniFile::fromFile(dir.path().string()), EFileError);

    const std::string utf16 = dir.file("utf16.ini");
    snv::test::writeBytes(utf16, std::string("\xFF\xFE[\0S\0]\0", 8));
    EXPECT_THROW(TIniFile::fromFile(utf16), EFileError);

    const std::string good = dir.file("good.ini");
    TIniFile ini;
    ini.writeString("S", "k", "v");
    ini.saveToFile(good);
    EXPECT_EQ(snv::test::readBytes(good), "[S]\r\nk=v\r\n");
    EXPECT_EQ(TIniFile::fromFile(good).readString("s", "K"), "v");
}
