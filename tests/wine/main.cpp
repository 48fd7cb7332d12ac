// wine_driver.exe CASE ARCH PROGRAMS TOOLS OUT SOURCE
//   CASE      one of the names below
//   ARCH      i686 or x86_64: the programs' architecture
//   PROGRAMS  the folder of lumivex.exe and uninstaller.exe
//   TOOLS     the folder of wine_launch.exe and wine_hardware.dll of ARCH
//   OUT       the folder for the board's files and the screenshots
//   SOURCE    the source tree
// Exits 0 when every check of the case held, 1 otherwise, 2 on bad arguments.
#include <stdio.h>
#include <string.h>

#include "tests/wine/cases.h"
#include "tests/wine/driver.h"

namespace {

const struct {
    const char* name;
    void (*run)();
} kCases[] = {
    {"single_instance", wine::SingleInstance},
    {"quit_code", wine::QuitCode},
    {"tray_menu", wine::TrayMenu},
    {"dialog_opens_on", wine::DialogOpensOn},
    {"dialog_opens_off_switch_on_ok", wine::DialogOpensOffSwitchOnOk},
    {"steps_and_cancel", wine::StepsAndCancel},
    {"typing", wine::Typing},
    {"reset_and_radios", wine::ResetAndRadios},
    {"video_companion_reload", wine::VideoCompanionReload},
    {"display_changes", wine::DisplayChanges},
    {"about_box", wine::AboutBox},
    {"german", wine::German},
    {"probe_start_up", wine::ProbeStartUp},
    {"chip_id", wine::ChipId},
    {"first_register_access", wine::FirstRegisterAccess},
    {"start_up_palettes", wine::StartUpPalettes},
    {"blanking", wine::Blanking},
    {"unknown_access", wine::UnknownAccess},
    {"uninstaller_silent", wine::UninstallerSilent},
    {"uninstaller_answered_no", wine::UninstallerAnsweredNo},
    {"uninstaller_answered_yes_then_no", wine::UninstallerAnsweredYesThenNo},
    {"uninstaller_german", wine::UninstallerGerman},
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const auto& c : kCases) {
            printf("%s\n", c.name);
        }
        return 0;
    }
    if (argc != 7 || (strcmp(argv[2], "i686") != 0 && strcmp(argv[2], "x86_64") != 0)) {
        fprintf(stderr, "usage: wine_driver CASE i686|x86_64 PROGRAMS TOOLS OUT SOURCE | --list\n");
        return 2;
    }
    wine::SetWhere({argv[3], argv[4], argv[5], argv[6], strcmp(argv[2], "i686") == 0});
    // The board library's settings reach the programs through the environment.
    DeleteFileA(wine::FaultsFile().c_str());
    DeleteFileA(wine::TraceFile().c_str());
    SetEnvironmentVariableA("LUMIVEX_BOARD_FAULTS", wine::FaultsFile().c_str());
    SetEnvironmentVariableA("LUMIVEX_BOARD_TRACE", wine::TraceFile().c_str());
    for (const auto& c : kCases) {
        if (strcmp(c.name, argv[1]) == 0) {
            try {
                c.run();
            } catch (const wine::CaseAbort&) {
                printf("case %s stopped at its first unmet requirement\n", c.name);
            }
            // An instruction or port the board does not know fails the case.
            std::string faults = wine::ReadFileText(wine::FaultsFile());
            if (!faults.empty()) {
                wine::Fail(__FILE__, __LINE__, "the board could not serve:\n" + faults);
            }
            printf("%s: %s\n", c.name, wine::Failures() == 0 ? "passed" : "FAILED");
            return wine::Failures() == 0 ? 0 : 1;
        }
    }
    fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
}
