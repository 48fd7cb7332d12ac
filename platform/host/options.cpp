#include "platform/host/options.h"

#include <charconv>
#include <optional>

namespace host {

const char kLumivexUsage[] =
    "usage: lumivex [--session FILE] [--machine DIR] [--bpp N] [--lang ID] [--pictures DIR]\n"
    "       lumivex --languages | --help\n"
    "Runs lumivex on a simulated Windows 95 machine with its graphics board and plays a\n"
    "session of user actions, printing what the user sees.\n"
    "  --session FILE  the session file to play (default: the built-in default session,\n"
    "                  sessions/default.session, or sessions/few-colours.session at 8 bits\n"
    "                  per pixel or fewer)\n"
    "  --machine DIR   keep the simulated machine in DIR (or $LUMIVEX_MACHINE): loaded from\n"
    "                  it, or installed afresh when it is empty, and saved back at the end\n"
    "  --bpp N         the display's bits per pixel at start: 1, 2, 4, 8, 15, 16, 24 or 32\n"
    "                  (default 16)\n"
    "  --lang ID       the user's language id, 1..65535 (1033 English, 1031 German,\n"
    "                  1049 Russian, ...)\n"
    "  --pictures DIR  where the session's picture lines write their PNG files\n"
    "                  (default: lumivex-pictures)\n"
    "  --languages     list the languages of the program's resources and exit\n"
    "  --help          print this and exit\n"
    "Exit status: lumivex's own (0); 2 for a bad option, session file or machine folder;\n"
    "3 when the session stopped because an action could not run (nothing is saved then).\n";

const char kUninstallerUsage[] =
    "usage: uninstaller [--machine DIR] [-- [ARG...]]\n"
    "       uninstaller --help\n"
    "Runs the uninstaller on a simulated Windows 95 machine and prints what it deleted.\n"
    "  --machine DIR  keep the simulated machine in DIR (or $LUMIVEX_MACHINE)\n"
    "  --help         print this and exit\n"
    "Everything after -- is the program's own command line: none asks the two questions\n"
    "on the terminal (y/n), any text selects the silent run.\n";

namespace {

std::optional<long long> Number(const std::string& text, long long low, long long high) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Splits "--name=value"; *value is set only when the argument carries one.
std::string OptionName(const std::string& arg, std::optional<std::string>* value) {
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
        return arg;
    }
    *value = arg.substr(eq + 1);
    return arg.substr(0, eq);
}

// The value of an option that takes one: attached with '=' or the next argument.
bool TakeValue(const std::vector<std::string>& args, size_t* i, const std::string& name,
               const std::optional<std::string>& attached, const std::string& accepts,
               std::string* value, std::string* error) {
    if (attached) {
        *value = *attached;
    } else if (*i + 1 < args.size()) {
        *value = args[++*i];
    } else {
        *error = name + " needs a value: " + accepts;
        return false;
    }
    if (value->empty()) {
        *error = name + " needs a value, not an empty text: " + accepts;
        return false;
    }
    return true;
}

} // namespace

bool IsDisplayDepth(long long bitsPerPixel) {
    for (int depth : {1, 2, 4, 8, 15, 16, 24, 32}) {
        if (bitsPerPixel == depth) {
            return true;
        }
    }
    return false;
}

bool ParseLumivexOptions(const std::vector<std::string>& args, LumivexOptions* o,
                         std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> attached;
        const std::string name = OptionName(args[i], &attached);
        std::string value;
        if (name == "--help" || name == "-h" || name == "--languages") {
            if (attached) {
                *error = name + " takes no value";
                return false;
            }
            (name == "--languages" ? o->languages : o->help) = true;
        } else if (name == "--bpp") {
            const char* accepts = "a depth the simulated display can have: 1, 2, 4, 8, 15, 16, "
                                  "24 or 32";
            if (!TakeValue(args, &i, name, attached, accepts, &value, error)) {
                return false;
            }
            std::optional<long long> n = Number(value, 1, 64);
            if (!n || !IsDisplayDepth(*n)) {
                *error = "--bpp " + value + ": expected " + accepts;
                return false;
            }
            o->bitsPerPixel = static_cast<int>(*n);
        } else if (name == "--lang") {
            const char* accepts = "a language id, a decimal number 1..65535 (e.g. 1033, 1049)";
            if (!TakeValue(args, &i, name, attached, accepts, &value, error)) {
                return false;
            }
            std::optional<long long> n = Number(value, 1, 65535);
            if (!n) {
                *error = "--lang " + value + ": expected " + accepts;
                return false;
            }
            o->language = static_cast<int>(*n);
        } else if (name == "--machine" || name == "--session" || name == "--pictures") {
            const char* accepts = name == "--machine"   ? "a folder for the simulated machine"
                                  : name == "--session" ? "a session file"
                                                        : "a folder for the pictures";
            if (!TakeValue(args, &i, name, attached, accepts, &value, error)) {
                return false;
            }
            (name == "--machine"   ? o->machine
             : name == "--session" ? o->session
                                   : o->pictures) = value;
        } else {
            *error = "unknown option \"" + args[i] +
                     "\"; the options are --session, --machine, --bpp, --lang, --pictures, "
                     "--languages and --help";
            return false;
        }
    }
    return true;
}

bool ParseUninstallerOptions(const std::vector<std::string>& args, UninstallerOptions* o,
                             std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> attached;
        const std::string name = OptionName(args[i], &attached);
        if (args[i] == "--") {
            o->programArgs.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            return true;
        }
        if ((name == "--help" || name == "-h") && !attached) {
            o->help = true;
        } else if (name == "--machine") {
            std::string value;
            if (!TakeValue(args, &i, name, attached, "a folder for the simulated machine", &value,
                           error)) {
                return false;
            }
            o->machine = value;
        } else {
            *error = "unknown option \"" + args[i] +
                     "\"; the host's options are --machine and --help, and the program's "
                     "command line goes after -- (e.g. uninstaller -- /s for the silent run)";
            return false;
        }
    }
    return true;
}

} // namespace host
