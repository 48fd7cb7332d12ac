// Runs lumivex on a simulated machine with its board installed, as a user
// would: a session of clicks, keys and outside events, read from a session
// file (or the built-in default session), printing what the user sees and
// what the registry and the board hold.
//
//   lumivex [--session FILE] [--machine DIR] [--bpp N] [--lang ID] [--pictures DIR]
//   lumivex --languages | --help
//
// Options and the session are checked whole before anything runs, so a bad
// one changes nothing, not even the machine folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/options.h"
#include "platform/host/session.h"
#include "platform/sim/board.h"
#include "platform/sim/machine.h"
#include "platform/sim/resources.h"
#include "platform/sim/script.h"
#include "platform/sim/system.h"
#include "platform/sim/ui.h"
#include "platform/win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

void ListLanguages() {
    for (WORD type : {static_cast<WORD>(6), static_cast<WORD>(5)}) {
        std::printf("%s:", type == 6 ? "string table languages" : "dialog 104 languages");
        WORD id = type == 6 ? 1 : 104;
        for (WORD lang : sim::ResourceLanguages(sim::ModuleInstance(), type, id)) {
            std::printf(" %u", lang);
        }
        std::printf("\n");
    }
}

bool TakesPictures(const std::vector<host::SessionAction>& actions) {
    for (const host::SessionAction& action : actions) {
        if (action.kind == host::SessionAction::Kind::Picture) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    host::LumivexOptions options;
    const char* fromEnvironment = std::getenv("LUMIVEX_MACHINE");
    options.machine = fromEnvironment != nullptr ? fromEnvironment : "";
    std::string error;
    if (!host::ParseLumivexOptions(std::vector<std::string>(argv + 1, argv + argc), &options,
                                   &error)) {
        std::fprintf(stderr, "lumivex: %s\n(lumivex --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::kLumivexUsage, stdout);
        return 0;
    }
    if (options.languages) {
        ListLanguages();
        return 0;
    }

    // The whole session is read before the machine is touched.
    std::vector<host::SessionAction> actions;
    std::string sessionName = options.session;
    bool parsed = false;
    if (sessionName.empty()) {
        sessionName = host::DefaultSessionName(options.bitsPerPixel);
        parsed = host::ParseSession(host::DefaultSessionText(options.bitsPerPixel), sessionName,
                                    &actions, &error);
    } else {
        parsed = host::LoadSessionFile(sessionName, &actions, &error);
    }
    if (!parsed) {
        std::fprintf(stderr, "lumivex: %s\n", error.c_str());
        return 2;
    }

    const std::string& machine = options.machine;
    if (machine.empty()) {
        sim::machine::InstallDefault();
    } else if (!sim::machine::Open(machine, &error)) {
        std::fprintf(stderr, "lumivex: cannot load the machine: %s\n", error.c_str());
        return 2;
    }
    sim::display::SetBitsPerPixel(options.bitsPerPixel);
    sim::TheBoard().SetTraceCapacity(0); // the session prints the board's state, never its trace
    if (options.language != 0) {
        sim::SetUserDefaultLangID(static_cast<LANGID>(options.language));
    }
    std::printf("lumivex on a simulated machine at %d bits per pixel, language %u, session %s\n",
                options.bitsPerPixel, GetUserDefaultLangID(), sessionName.c_str());
    if (TakesPictures(actions)) {
        std::printf("pictures go to %s\n", options.pictures.c_str());
    }

    // A session that cannot go on ends here, unsaved: a run keeps all of its
    // changes or none.
    static std::string stoppedNote;
    stoppedNote = machine.empty() ? "" : "the machine folder " + machine + " was not saved\n";
    sim::script::SetFailureHandler([](const std::string& what) {
        std::fflush(stdout);
        std::fprintf(stderr, "lumivex: the session stopped: %s\n%s", what.c_str(),
                     stoppedNote.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    });
    host::SessionOutput output;
    output.print = [](const std::string& text) { std::fputs(text.c_str(), stdout); };
    output.pictureFolder = options.pictures;
    static int failedPictures = 0;
    output.pictureFailed = [] { ++failedPictures; };
    host::QueueSession(actions, output);

    int exitCode = sim::ui::RunWinMain(WinMain);
    std::printf("lumivex ended with exit code %d\n", exitCode);
    if (size_t left = sim::script::PendingActions(); left > 0) {
        std::fprintf(stderr,
                     "lumivex: the session stopped: lumivex ended before the session did (%zu of "
                     "its scripted actions were not played)\n%s",
                     left, stoppedNote.c_str());
        return 3;
    }
    if (!machine.empty() && !sim::machine::Save(machine, &error)) {
        std::fprintf(stderr, "lumivex: cannot save the machine: %s\n", error.c_str());
        return 2;
    }
    // The run and its machine stand, but a picture it was asked for is missing.
    if (failedPictures > 0) {
        std::fprintf(stderr, "lumivex: %d picture line%s could not write every file (above)\n",
                     failedPictures, failedPictures == 1 ? "" : "s");
        return 4;
    }
    return exitCode;
}
