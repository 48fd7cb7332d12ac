// The command line the Windows entry point hands to WinMain follows the rule
// the simulator gives its programs (and the uninstaller relies on): the same
// text for a table of typical lines and for every short line over the
// characters that matter.
#include <string>

#include <gtest/gtest.h>

#include "platform/sim/command_line.h"
#include "platform/win_runtime/command_line.h"

namespace {

TEST(EntryCommandLineTest, SkipsTheProgramNameAndTheBlanksAfterIt) {
    struct Case {
        const char* full;
        const char* entry;
    } cases[] = {
        {"uninstaller.exe", ""},
        {"uninstaller.exe \t\r\n", ""},
        {"uninstaller.exe x", "x"},
        {"uninstaller.exe   a  b ", "a  b "},
        {"\"C:\\Program Files\\uninstaller.exe\"", ""},
        {"\"C:\\Program Files\\uninstaller.exe\"   /s", "/s"},
        {"\"C:\\Program Files\\uninstaller.exe\"n", "n"},
        {"\"unclosed name x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(win_runtime::SkipProgramName(c.full), c.entry) << c.full;
    }
}

TEST(EntryCommandLineTest, AgreesWithTheSimulatorOnEveryShortLine) {
    const char alphabet[] = {'"', ' ', '\t', '\x01', 'a', '\xff'};
    const int letters = sizeof alphabet;
    int total = 1;
    for (int length = 0; length <= 5; length++, total *= letters) {
        for (int n = 0; n < total; n++) {
            std::string line;
            for (int k = 0, rest = n; k < length; k++, rest /= letters) {
                line += alphabet[rest % letters];
            }
            ASSERT_EQ(std::string(win_runtime::SkipProgramName(line.c_str())),
                      sim::GuiEntryCommandLine(line))
                << "line of " << length << " characters, number " << n;
        }
    }
}

} // namespace
