// wine_driver.exe CASE PROGRAMS OUT SOURCE
//   CASE      one of the names below
//   PROGRAMS  the folder of lumivex_model.exe and uninstaller.exe
//   OUT       the folder for the board file and the screenshots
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
    if (argc != 5) {
        fprintf(stderr, "usage: wine_driver CASE PROGRAMS OUT SOURCE | --list\n");
        return 2;
    }
    wine::SetWhere({argv[2], argv[3], argv[4]});
    for (const auto& c : kCases) {
        if (strcmp(c.name, argv[1]) == 0) {
            try {
                c.run();
            } catch (const wine::CaseAbort&) {
                printf("case %s stopped at its first unmet requirement\n", c.name);
            }
            printf("%s: %s\n", c.name, wine::Failures() == 0 ? "passed" : "FAILED");
            return wine::Failures() == 0 ? 0 : 1;
        }
    }
    fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
}
