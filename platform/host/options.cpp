/*
 * Parses the two hosts' command lines into their option structs and holds their usage texts and
 * the naming of language ids. Both parsers walk the arguments once: OptionName splits each one,
 * TakeValue fetches its value and Number checks numbers. Each parser stops at the first bad
 * argument with a message naming the option and what it accepts. Nothing outside the passed struct
 * is touched. LanguageName tries the named variants first, then the primary-language table.
 */
#include "platform/host/options.h"

#include <charconv>
#include <optional>

namespace host {

// Printed whole by --help; the exit statuses it lists are the ones main returns: 2 for refused
// input, 3 from the session's stop and 4 for failed pictures.
const char kLumivexUsage[] =
    "usage: lumivex [--session FILE] [--machine DIR] [--bpp N] [--lang ID] [--pictures DIR]\n"
    "       lumivex --languages | --help\n"
    "Runs lumivex on a simulated Windows 95 machine with its graphics board and plays a\n"
    "session of user actions, printing what the user sees.\n"
    "  --session FILE  the session file to play (default: the built-in default session,\n"
    "                  sessions/default.session, or sessions/few-colours.session at 8 bits\n"
    "                  per pixel or fewer); - reads standard input\n"
    "  --machine DIR   keep the simulated machine in DIR (or $LUMIVEX_MACHINE): loaded from\n"
    "                  it, or installed afresh when it is empty, and saved back at the end\n"
    "  --bpp N         the display's bits per pixel at start: 1, 2, 4, 8, 15, 16, 24 or 32\n"
    "                  (default 16)\n"
    "  --lang ID       the user's language id, 1..65535 (1033 English, 1031 German,\n"
    "                  1049 Russian, ...; --languages lists what lumivex has)\n"
    "  --pictures DIR  where the session's picture lines write their PNG files (default:\n"
    "                  lumivex-pictures), checked before the run\n"
    "  --languages     list the languages of the program's resources, with what each has,\n"
    "                  and exit\n"
    "  --help          print this and exit\n"
    "Relative paths are taken from the current folder.\n"
    "Exit status: lumivex's own (0); 2 for a bad option, session file, pictures folder or\n"
    "machine folder; 3 when the session stopped because a line could not run or lines were\n"
    "left (the line is named; nothing is saved then); 4 when the run ended and was saved but a\n"
    "picture could not be written (its line says why).\n";

const char kUninstallerUsage[] =
    "usage: uninstaller [--machine DIR] [--lang ID] [-- [ARG...]]\n"
    "       uninstaller --help\n"
    "Runs the uninstaller on a simulated Windows 95 machine and prints what it deleted.\n"
    "  --machine DIR  keep the simulated machine in DIR (or $LUMIVEX_MACHINE)\n"
    "  --lang ID      the user's language id, 1..65535 (1033 English, 1031 German,\n"
    "                 1034 Spanish, 1036 French, 1043 Dutch, ...)\n"
    "  --help         print this and exit\n"
    "Everything after -- is the program's own command line: none asks the two questions\n"
    "on the terminal (y/n), any text selects the silent run.\n";

namespace {

// Ends the error for a missing or bad --lang value in both parsers, so both hosts word it alike.
const char kLanguageAccepts[] = "a language id, a decimal number 1..65535 (e.g. 1033, 1049)";

// Reads the whole of text as a decimal number within [low, high], or gives nothing.
// std::from_chars takes no leading '+' or spaces, so "+8" and " 8" are refused. For "8x", ptr
// stops before the end, so it is refused too. A value too large for long long is refused through
// ec, and "-5" is refused by the low bound of 1.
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
    // Only an argument that starts with "--" and holds an '=' is split, at its first '='.
    // "--session=a=b" gives value "a=b", and "--bpp=" gives an empty value that TakeValue refuses.
    // "-h=1" comes back whole and falls to the unknown-option error.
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
    // An attached value leaves *i alone. Otherwise the next argument is taken whatever it looks
    // like, so "--session --help" names a session file "--help". *i then moves past it so the
    // caller's loop skips it.
    if (attached) {
        *value = *attached;
    } else if (*i + 1 < args.size()) {
        *value = args[++*i];
    } else {
        *error = name + " needs a value: " + accepts;
        return false;
    }
    // Empty counts as missing in both forms, "--machine=" and "--machine ''", because an empty
    // machine or session means the default to the callers.
    if (value->empty()) {
        *error = name + " needs a value, not an empty text: " + accepts;
        return false;
    }
    return true;
}

struct LanguageEntry {
    int id;
    const char* name;
};

// Variants with a name of their own; other ids are named by their primary
// language (the low ten bits) in the table after.
const LanguageEntry kVariants[] = {
    {1028, "Chinese (Taiwan)"},
    {2052, "Chinese (PRC)"},
    {3076, "Chinese (Hong Kong)"},
    {1031, "German"},
    {2055, "German (Switzerland)"},
    {3079, "German (Austria)"},
    {1033, "English (United States)"},
    {2057, "English (United Kingdom)"},
    {1034, "Spanish (traditional sort)"},
    {2058, "Spanish (Mexico)"},
    {3082, "Spanish (modern sort)"},
    {1036, "French"},
    {3084, "French (Canada)"},
    {1043, "Dutch"},
    {2067, "Dutch (Belgium)"},
    {1046, "Portuguese (Brazil)"},
    {2070, "Portuguese (Portugal)"},
};

// Primary languages, keyed by the low ten bits of an id. A primary number that is missing here
// falls through LanguageName to its text for ids it cannot name.
const LanguageEntry kPrimary[] = {
    {0x00, "neutral"},   {0x01, "Arabic"},   {0x02, "Bulgarian"},  {0x03, "Catalan"},
    {0x04, "Chinese"},   {0x05, "Czech"},    {0x06, "Danish"},     {0x07, "German"},
    {0x08, "Greek"},     {0x09, "English"},  {0x0A, "Spanish"},    {0x0B, "Finnish"},
    {0x0C, "French"},    {0x0D, "Hebrew"},   {0x0E, "Hungarian"},  {0x0F, "Icelandic"},
    {0x10, "Italian"},   {0x11, "Japanese"}, {0x12, "Korean"},     {0x13, "Dutch"},
    {0x14, "Norwegian"}, {0x15, "Polish"},   {0x16, "Portuguese"}, {0x18, "Romanian"},
    {0x19, "Russian"},   {0x1A, "Croatian"}, {0x1B, "Slovak"},     {0x1D, "Swedish"},
    {0x1E, "Thai"},      {0x1F, "Turkish"},  {0x21, "Indonesian"}, {0x22, "Ukrainian"},
    {0x24, "Slovenian"}, {0x25, "Estonian"}, {0x26, "Latvian"},    {0x27, "Lithuanian"},
};

} // namespace

std::string LanguageName(int id) {
    // Named variants are tried first, so 3079 prints as "3079 German (Austria)" and not by its
    // primary language.
    for (const LanguageEntry& e : kVariants) {
        if (e.id == id) {
            return std::to_string(id) + " " + e.name;
        }
    }
    for (const LanguageEntry& e : kPrimary) {
        // id & 0x3FF is the primary language and id >> 10 the sublanguage. 1049 is 0x419: primary
        // 0x19, Russian, sub 1, so "1049 Russian". 4105 (0x1009) gives "4105 English (sublanguage
        // 4)", and 9 gives "9 English (neutral)".
        if (e.id == (id & 0x3FF)) {
            const int sub = id >> 10; // 1: the language's own default variant
            return std::to_string(id) + " " + e.name +
                   (sub == 0   ? " (neutral)"
                    : sub == 1 ? ""
                               : " (sublanguage " + std::to_string(sub) + ")");
        }
    }
    return std::to_string(id) + " (a language without a name here)";
}

bool IsDisplayDepth(long long bitsPerPixel) {
    // Exactly the depths the usage lists; Number has already bounded the value to 1..64.
    for (int depth : {1, 2, 4, 8, 15, 16, 24, 32}) {
        if (bitsPerPixel == depth) {
            return true;
        }
    }
    return false;
}

bool ParseLumivexOptions(const std::vector<std::string>& args, LumivexOptions* o,
                         std::string* error) {
    // A later option of the same name overwrites the earlier value, and the flags only ever turn
    // on. On a refusal, fields set by earlier arguments stay in *o.
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> attached;
        const std::string name = OptionName(args[i], &attached);
        std::string value;
        // "-h" only matches bare. "--help" and "--languages" are refused when a value is attached.
        // Both flags may end up set; main checks help first.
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
            // The 1..64 bound keeps the static_cast below within int. A value like 7 passes Number
            // and is then refused by IsDisplayDepth.
            std::optional<long long> n = Number(value, 1, 64);
            if (!n || !IsDisplayDepth(*n)) {
                *error = "--bpp " + value + ": expected " + accepts;
                return false;
            }
            o->bitsPerPixel = static_cast<int>(*n);
        } else if (name == "--lang") {
            if (!TakeValue(args, &i, name, attached, kLanguageAccepts, &value, error)) {
                return false;
            }
            // 0 is refused because 0 in LumivexOptions means the system's default, and main only
            // sets the language when it is not 0.
            std::optional<long long> n = Number(value, 1, 65535);
            if (!n) {
                *error = "--lang " + value + ": expected " + kLanguageAccepts;
                return false;
            }
            o->language = static_cast<int>(*n);
        } else if (name == "--machine" || name == "--session" || name == "--pictures") {
            // The three path options share this branch. Each value is stored as given; main later
            // makes machine and pictures absolute.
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
    // Host options are read until a bare "--". Everything after it is copied to programArgs
    // unchecked, even words that look like host options.
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> attached;
        const std::string name = OptionName(args[i], &attached);
        // This compares the argument itself, not the split name, so "--=x" is not the separator
        // and ends as an unknown option. A "--" already taken as a value, as in "--machine --",
        // becomes the machine folder instead.
        if (args[i] == "--") {
            o->programArgs.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            return true;
        }
        // "--help=x" is not taken as help; it matches no other option and is refused as unknown.
        if ((name == "--help" || name == "-h") && !attached) {
            o->help = true;
        } else if (name == "--machine") {
            std::string value;
            if (!TakeValue(args, &i, name, attached, "a folder for the simulated machine", &value,
                           error)) {
                return false;
            }
            o->machine = value;
        } else if (name == "--lang") {
            std::string value;
            if (!TakeValue(args, &i, name, attached, kLanguageAccepts, &value, error)) {
                return false;
            }
            std::optional<long long> n = Number(value, 1, 65535);
            if (!n) {
                *error = "--lang " + value + ": expected " + kLanguageAccepts;
                return false;
            }
            o->language = static_cast<int>(*n);
        } else {
            *error = "unknown option \"" + args[i] +
                     "\"; the host's options are --machine, --lang and --help, and the program's "
                     "command line goes after -- (e.g. uninstaller -- /s for the silent run)";
            return false;
        }
    }
    return true;
}

} // namespace host
