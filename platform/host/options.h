// The command-line options of the two Linux hosts, parsed strictly and whole
// before anything runs: an unknown option or a bad value is refused with the
// option's name and what it accepts.
#pragma once

#include <string>
#include <vector>

namespace host {

// The depths the simulated display can have, and the limits of its size.
bool IsDisplayDepth(long long bitsPerPixel);
inline constexpr int kMinScreenSide = 200;
inline constexpr int kMaxScreenSide = 4096;

struct LumivexOptions {
    bool help = false;
    bool languages = false;
    int bitsPerPixel = 16;
    int language = 0;    // 0: the simulated system's default
    std::string machine; // empty: a fresh machine, not kept
    std::string session; // empty: the built-in default session
    std::string pictures = "lumivex-pictures";
};

// args without the program's name. *options keeps what no option changes (the
// caller puts $LUMIVEX_MACHINE into it first). False with *error on a bad
// command line; a later option overrides an earlier one of the same name.
bool ParseLumivexOptions(const std::vector<std::string>& args, LumivexOptions* options,
                         std::string* error);
extern const char kLumivexUsage[];

struct UninstallerOptions {
    bool help = false;
    int language = 0; // 0: the simulated system's default
    std::string machine;
    // The program's own command line, as words: what follows "--".
    std::vector<std::string> programArgs;
};

// The host's options come first; "--" ends them and everything after it goes
// to the program. Anything else is refused, so that no host option can start
// the program's silent run by mistake.
bool ParseUninstallerOptions(const std::vector<std::string>& args, UninstallerOptions* options,
                             std::string* error);
extern const char kUninstallerUsage[];

// A language id as people name it ("1049 Russian", "2058 Spanish (Mexico)"),
// by its primary language where the variant has no name of its own.
std::string LanguageName(int id);

// A folder the pictures can be written into: one that exists and takes a new
// file, or one that can be made. Checked by making what is missing and a probe
// file, then removing both again, so nothing is left behind. False with
// *error as "DIR: why".
bool CheckPictureFolder(const std::string& folder, std::string* error);

} // namespace host
