// Runs the uninstaller on a simulated machine that has the Ardenvale board's
// driver installed, and prints what the run deleted.
//
//   uninstaller [--machine DIR] [--lang ID] [-- [ARG...]]
//   uninstaller --help
//
// The host's options come first; what follows "--" is the program's command
// line, where any text selects the silent run, as on the real system. In the
// interactive run the message boxes are asked on the terminal (y/n). The
// machine is kept in DIR (or $LUMIVEX_MACHINE) when one is named: loaded from
// it, or installed afresh when it is empty, and saved back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/host/options.h"
#include "platform/sim/command_line.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"
#include "platform/win32.h"
#include "uninstaller/uninstaller.h"

namespace {

// The boxes' texts are Windows-1252; its upper half from 0xA0 is Latin-1.
std::string ToUtf8(const std::string& ansi) {
    std::string out;
    for (char c : ansi) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else if (b >= 0xA0) {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

// Asks a Yes/No box on the terminal. A bad answer asks again on a line of its
// own; the end of input answers No, and says so.
int AskOnTerminal(const sim::msgbox::Box& box) {
    // The program keeps English where it has no texts of the user's language.
    static bool noted = false;
    const LANGID user = GetUserDefaultLangID();
    if (!noted && PRIMARYLANGID(box.languageId) != PRIMARYLANGID(user)) {
        std::printf("language %s: the uninstaller has no texts in it and asks in %s\n",
                    host::LanguageName(user).c_str(), host::LanguageName(box.languageId).c_str());
        noted = true;
    }
    std::printf("[%s] %s (y/n) ", ToUtf8(box.caption).c_str(), ToUtf8(box.text).c_str());
    std::fflush(stdout);
    // Answers read from a pipe are echoed, so the transcript reads as typed.
    bool echo = isatty(STDIN_FILENO) == 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (echo) {
            std::printf("%s\n", line.c_str());
        }
        if (!line.empty() && (line[0] == 'y' || line[0] == 'Y')) {
            return IDYES;
        }
        if (!line.empty() && (line[0] == 'n' || line[0] == 'N')) {
            return IDNO;
        }
        std::printf("please answer y (yes) or n (no): ");
        std::fflush(stdout);
    }
    std::printf("\n(end of input: the answer is No)\n");
    return IDNO;
}

} // namespace

int main(int argc, char** argv) {
    host::UninstallerOptions options;
    const char* fromEnvironment = std::getenv("LUMIVEX_MACHINE");
    options.machine = fromEnvironment != nullptr ? fromEnvironment : "";
    std::string error;
    if (!host::ParseUninstallerOptions(std::vector<std::string>(argv + 1, argv + argc), &options,
                                       &error)) {
        std::fprintf(stderr, "uninstaller: %s\n(uninstaller --help lists the options)\n",
                     error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::kUninstallerUsage, stdout);
        return 0;
    }
    std::error_code ec;
    if (!options.machine.empty()) {
        options.machine =
            std::filesystem::absolute(options.machine, ec).lexically_normal().string();
    }
    const std::string& machine = options.machine;
    const bool existed = !machine.empty() && std::filesystem::exists(machine, ec);
    const bool loaded = existed && sim::machine::HoldsMachine(machine);
    std::vector<const char*> args = {argv[0]};
    for (const std::string& arg : options.programArgs) {
        args.push_back(arg.c_str());
    }
    if (machine.empty()) {
        sim::machine::InstallDefault();
    } else if (!sim::machine::Open(machine, &error)) {
        if (!existed && std::filesystem::is_empty(machine, ec) && !ec) {
            std::filesystem::remove(machine, ec); // made by the refused run itself
        }
        std::fprintf(stderr, "uninstaller: cannot load the machine: %s\n", error.c_str());
        return 2;
    }
    if (options.language != 0) {
        sim::SetUserDefaultLangID(static_cast<LANGID>(options.language));
    }
    if (machine.empty()) {
        std::printf("machine: fresh, not kept\n");
    } else {
        std::printf("machine: %s (%s; saved at the end)\n", machine.c_str(),
                    loaded ? "loaded" : "fresh");
    }
    sim::ClearOperationLog();
    sim::msgbox::SetAnswerSource(AskOnTerminal);

    std::string full = sim::CommandLineFromArgs(static_cast<int>(args.size()), args.data());
    std::string entry = sim::GuiEntryCommandLine(full);
    std::vector<char> cmdLine(entry.begin(), entry.end());
    cmdLine.push_back('\0');

    int exitCode = WinMain(nullptr, nullptr, cmdLine.data(), 1);

    for (const std::string& line : sim::OperationLog()) {
        bool deletion = line.rfind("RegDeleteKey ", 0) == 0 ||
                        line.rfind("RegDeleteValue ", 0) == 0 || line.rfind("DeleteFile ", 0) == 0;
        if (deletion && line.size() > 5 && line.compare(line.size() - 5, 5, " -> 0") == 0) {
            std::printf("deleted: %s\n", line.substr(0, line.size() - 5).c_str());
        }
    }
    if (!sim::ShutdownRequests().empty()) {
        std::printf("restart requested (ExitWindowsEx flags %u)\n", sim::ShutdownRequests().back());
    }
    std::printf("exit code %d\n", exitCode);
    if (!machine.empty() && !sim::machine::Save(machine, &error)) {
        std::fprintf(stderr, "uninstaller: cannot save the machine: %s\n", error.c_str());
        return 2;
    }
    return exitCode;
}
