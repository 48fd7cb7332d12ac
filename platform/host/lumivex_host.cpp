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
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

namespace fs = std::filesystem;

constexpr WORD kStringType = 6;
constexpr WORD kDialogType = 5;

// Each language of the resources with what it has: the strings, and which
// dialogs (by template id).
void ListLanguages() {
    std::map<WORD, std::pair<bool, std::set<WORD>>> languages;
    for (const sim::ResourceKey& key : sim::ListResources(sim::ModuleInstance())) {
        if (key.type == kStringType) {
            languages[key.language].first = true;
        } else if (key.type == kDialogType) {
            languages[key.language].second.insert(key.id);
        }
    }
    std::printf("lumivex's texts come in these languages (--lang ID picks one):\n");
    for (const auto& [language, has] : languages) {
        std::string what = has.first ? "strings" : "";
        if (!has.second.empty()) {
            what += std::string(what.empty() ? "" : ", ") + "dialogs";
            for (WORD id : has.second) {
                what += " " + std::to_string(id);
            }
        }
        std::printf("  %s: %s\n", host::LanguageName(language).c_str(), what.c_str());
    }
    std::printf("Any other language gets what the Windows 95 loader falls back to (English).\n");
}

// The language the loader takes for the user's language, or nothing when the
// resource comes in that very language.
std::optional<WORD> FallsBackTo(WORD type, WORD id) {
    std::optional<sim::ResourceData> found = sim::FindResourceData(sim::ModuleInstance(), type, id);
    if (!found || found->language == GetUserDefaultLangID()) {
        return std::nullopt;
    }
    return found->language;
}

// One line when the user's language lacks lumivex's strings or its dialogs.
std::string FallbackNote() {
    std::optional<WORD> strings = FallsBackTo(kStringType, 1);
    std::optional<WORD> dialogs;
    for (const sim::ResourceKey& key : sim::ListResources(sim::ModuleInstance())) {
        if (key.type == kDialogType && !dialogs) {
            dialogs = FallsBackTo(kDialogType, key.id);
        }
    }
    const std::string user = host::LanguageName(GetUserDefaultLangID());
    if (strings && dialogs && *strings == *dialogs) {
        return "language " + user +
               ": lumivex has no texts of its own in it; the loader falls "
               "back to " +
               host::LanguageName(*strings) + "\n";
    }
    std::string out;
    for (auto [what, to] : {std::pair{"strings", strings}, std::pair{"dialogs", dialogs}}) {
        if (to) {
            out += "language " + user + ": lumivex has no " + what +
                   " of its own in it; the loader falls back to " + host::LanguageName(*to) + "\n";
        }
    }
    return out;
}

// A stopped run or a refused machine leaves no folder that it made itself.
void RemoveIfMadeAndEmpty(const std::string& folder, bool existed) {
    std::error_code ec;
    if (!folder.empty() && !existed && fs::is_empty(folder, ec) && !ec) {
        fs::remove(folder, ec);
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
    // Folders are the caller's: a relative one is taken from the current folder
    // and printed whole.
    std::error_code ec;
    for (std::string* folder : {&options.machine, &options.pictures}) {
        if (!folder->empty()) {
            *folder = fs::absolute(*folder, ec).lexically_normal().string();
        }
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
        sessionName = sessionName == "-" ? "standard input" : sessionName;
    }
    if (!parsed) {
        std::fprintf(stderr, "lumivex: %s\n", error.c_str());
        return 2;
    }
    const bool takesPictures = TakesPictures(actions);
    if (takesPictures && !host::CheckPictureFolder(options.pictures, &error)) {
        std::fprintf(stderr, "lumivex: --pictures %s\n", error.c_str());
        return 2;
    }

    const std::string& machine = options.machine;
    const bool existed = !machine.empty() && fs::exists(machine, ec);
    const bool loaded = existed && sim::machine::HoldsMachine(machine);
    if (machine.empty()) {
        sim::machine::InstallDefault();
    } else if (!sim::machine::Open(machine, &error)) {
        RemoveIfMadeAndEmpty(machine, existed);
        std::fprintf(stderr, "lumivex: cannot load the machine: %s\n", error.c_str());
        return 2;
    }
    sim::display::SetBitsPerPixel(options.bitsPerPixel);
    sim::TheBoard().SetTraceCapacity(0); // the session prints the board's state, never its trace
    if (options.language != 0) {
        sim::SetUserDefaultLangID(static_cast<LANGID>(options.language));
    }
    std::printf("lumivex on a simulated machine at %d bits per pixel, language %s, session %s\n",
                options.bitsPerPixel, host::LanguageName(GetUserDefaultLangID()).c_str(),
                sessionName.c_str());
    std::fputs(FallbackNote().c_str(), stdout);
    if (machine.empty()) {
        std::printf("machine: fresh, not kept\n");
    } else {
        std::printf("machine: %s (%s; saved at the end)\n", machine.c_str(),
                    loaded ? "loaded" : "fresh");
    }
    if (takesPictures) {
        std::printf("pictures go to %s\n", options.pictures.c_str());
    }

    // A session that cannot go on ends here, unsaved: a run keeps all of its
    // changes or none, and a folder it made for the machine goes again.
    static std::string stoppedMachine;
    static bool machineExisted = false;
    stoppedMachine = machine;
    machineExisted = existed;
    host::SessionOutput output;
    output.print = [](const std::string& text) { std::fputs(text.c_str(), stdout); };
    output.pictureFolder = options.pictures;
    output.stop = [](const std::string& what) {
        std::fflush(stdout);
        std::fprintf(stderr, "lumivex: the session stopped %s\n", what.c_str());
        if (!stoppedMachine.empty()) {
            sim::machine::Release(stoppedMachine);
            RemoveIfMadeAndEmpty(stoppedMachine, machineExisted);
            std::fprintf(stderr, "the machine folder %s was not saved\n", stoppedMachine.c_str());
        }
        std::fflush(stderr);
        std::_Exit(3);
    };
    static int failedPictures = 0;
    output.pictureFailed = [] { ++failedPictures; };
    host::QueueSession(actions, output);

    int exitCode = sim::ui::RunWinMain(WinMain);
    std::printf("lumivex ended with exit code %d\n", exitCode);
    if (std::string unplayed = host::UnplayedLines(exitCode); !unplayed.empty()) {
        output.stop(unplayed);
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
