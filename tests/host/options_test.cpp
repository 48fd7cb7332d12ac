// The hosts' command lines: every option and value is checked before anything
// runs, a bad one is refused with its name and what it accepts, and the
// uninstaller host hands the program only what follows "--".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/options.h"

namespace {

TEST(LumivexOptions, GoodCommandLinesSetWhatTheySay) {
    host::LumivexOptions o;
    o.machine = "/from/environment";
    std::string error;
    ASSERT_TRUE(host::ParseLumivexOptions(
        {"--bpp", "32", "--lang=1049", "--session", "a.session", "--pictures", "pics", "--bpp=8"},
        &o, &error))
        << error;
    EXPECT_EQ(o.bitsPerPixel, 8); // the later one counts
    EXPECT_EQ(o.language, 1049);
    EXPECT_EQ(o.session, "a.session");
    EXPECT_EQ(o.pictures, "pics");
    EXPECT_EQ(o.machine, "/from/environment");
    EXPECT_FALSE(o.help);

    host::LumivexOptions h;
    ASSERT_TRUE(host::ParseLumivexOptions({"--machine", "m", "--help"}, &h, &error));
    EXPECT_TRUE(h.help);
    EXPECT_EQ(h.machine, "m");
    host::LumivexOptions d;
    ASSERT_TRUE(host::ParseLumivexOptions({}, &d, &error));
    EXPECT_EQ(d.bitsPerPixel, 16);
    EXPECT_EQ(d.language, 0);
    EXPECT_TRUE(d.session.empty());
}

TEST(LumivexOptions, ABadOptionOrValueIsNamedWithWhatItAccepts) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"--bpp", "abc"},
         "--bpp abc: expected a depth the simulated display can have: 1, 2, 4, "
         "8, 15, 16, 24 or 32"},
        {{"--bpp", "0"}, "--bpp 0: expected a depth"},
        {{"--bpp", "-1"}, "--bpp -1: expected a depth"},
        {{"--bpp", "256"}, "--bpp 256: expected a depth"},
        {{"--bpp", "264"}, "--bpp 264: expected a depth"},
        {{"--bpp", "999"}, "--bpp 999: expected a depth"},
        {{"--bpp", "4294967312"}, "--bpp 4294967312: expected a depth"},
        {{"--bpp", "16x"}, "--bpp 16x: expected a depth"},
        {{"--bpp", " 16"}, "--bpp  16: expected a depth"},
        {{"--bpp"}, "--bpp needs a value: a depth"},
        {{"--bpp="}, "--bpp needs a value, not an empty text"},
        {{"--lang", "99999"}, "--lang 99999: expected a language id, a decimal number 1..65535"},
        {{"--lang", "0"}, "--lang 0: expected a language id"},
        {{"--lang", "0x419"}, "--lang 0x419: expected a language id"},
        {{"--machine", ""}, "--machine needs a value, not an empty text: a folder"},
        {{"--session"}, "--session needs a value: a session file"},
        {{"--pictures", ""}, "--pictures needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--verbose"}, "unknown option \"--verbose\"; the options are --session"},
        {{"extra"}, "unknown option \"extra\""},
        {{"-bpp", "8"}, "unknown option \"-bpp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " ...");
        host::LumivexOptions o;
        std::string error;
        EXPECT_FALSE(host::ParseLumivexOptions(c.args, &o, &error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(LumivexOptions, OnlyTheDepthsOfTheSimulatedDisplayAreAccepted) {
    for (int depth = -2; depth <= 300; ++depth) {
        host::LumivexOptions o;
        std::string error;
        bool known = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 15 ||
                     depth == 16 || depth == 24 || depth == 32;
        EXPECT_EQ(host::ParseLumivexOptions({"--bpp", std::to_string(depth)}, &o, &error), known)
            << depth;
    }
}

TEST(UninstallerOptions, HostOptionsComeFirstAndTheProgramGetsWhatFollowsTheMarker) {
    struct Case {
        std::vector<std::string> args;
        bool help;
        const char* machine;
        std::vector<std::string> program;
        int language = 0;
    };
    const Case cases[] = {
        {{}, false, "", {}},
        {{"--help"}, true, "", {}},
        {{"-h"}, true, "", {}},
        {{"--machine", "m"}, false, "m", {}},
        {{"--machine=m", "--"}, false, "m", {}},
        {{"--", "--help"}, false, "", {"--help"}},
        {{"--lang", "1031", "--", "--lang"}, false, "", {"--lang"}, 1031},
        {{"--machine", "m", "--", "x", "--machine", "--", "y z"},
         false,
         "m",
         {"x", "--machine", "--", "y z"}},
    };
    for (const Case& c : cases) {
        host::UninstallerOptions o;
        std::string error;
        ASSERT_TRUE(host::ParseUninstallerOptions(c.args, &o, &error)) << error;
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.machine, c.machine);
        EXPECT_EQ(o.programArgs, c.program);
        EXPECT_EQ(o.language, c.language);
    }
}

TEST(UninstallerOptions, AnythingElseBeforeTheMarkerIsRefused) {
    const std::vector<std::string> bad[] = {
        {"x"},        {"/s"},       {"--machine"},   {"--machine", ""},
        {"--silent"}, {"--help=1"}, {"--lang", "0"}, {"--lang", "1031x"},
    };
    for (const std::vector<std::string>& args : bad) {
        SCOPED_TRACE(args[0]);
        host::UninstallerOptions o;
        std::string error;
        EXPECT_FALSE(host::ParseUninstallerOptions(args, &o, &error));
        EXPECT_NE(error.find("--"), std::string::npos) << error;
        EXPECT_TRUE(o.programArgs.empty());
    }
}

TEST(LanguageName, NamesTheVariantOrItsPrimaryLanguage) {
    EXPECT_EQ(host::LanguageName(1033), "1033 English (United States)");
    EXPECT_EQ(host::LanguageName(1049), "1049 Russian");
    EXPECT_EQ(host::LanguageName(2058), "2058 Spanish (Mexico)");
    EXPECT_EQ(host::LanguageName(9), "9 English (neutral)");
    EXPECT_EQ(host::LanguageName(0x0C19), "3097 Russian (sublanguage 3)");
    EXPECT_EQ(host::LanguageName(9999), "9999 (a language without a name here)");
}

// The pictures folder is tried before the run, and what the trial made goes
// again: only a picture brings the folder into being.
TEST(PictureFolder, AFolderThatCannotTakeAPictureIsRefusedWithItsReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("picture_folder_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "there");
    std::ofstream((dir / "file").string()) << "x";
    std::string error;

    EXPECT_TRUE(host::CheckPictureFolder((dir / "there").string(), &error)) << error;
    EXPECT_TRUE(fs::is_empty(dir / "there"));
    EXPECT_TRUE(host::CheckPictureFolder((dir / "new" / "deeper").string(), &error)) << error;
    EXPECT_FALSE(fs::exists(dir / "new"));

    struct Case {
        std::string folder;
        std::string error;
    };
    const Case cases[] = {
        {(dir / "file").string(), (dir / "file").string() + ": is a file, not a folder"},
        {(dir / "file" / "x").string(), (dir / "file" / "x").string() + ": " +
                                            (dir / "file").string() + " is a file, not a folder"},
        {"/proc/lumivex-pictures", "/proc/lumivex-pictures: cannot be made: "
                                   "/proc/lumivex-pictures: No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::CheckPictureFolder(c.folder, &error));
        EXPECT_EQ(error, c.error);
    }
    fs::remove_all(dir);
}

} // namespace
