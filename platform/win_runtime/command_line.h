// How a GUI program's entry point finds its command line in the full one the
// system keeps: the program name (quoted or not) is skipped, then the blanks
// and control characters that follow it. Plain C++, so the Linux suite can
// hold it against the simulator's rule (platform/sim/command_line.cpp).
#pragma once

namespace win_runtime {

inline const char* SkipProgramName(const char* line) {
    const char* p = line;
    if (*p == '"') {
        // A quoted name ends at the next quote, or at the end of the line.
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (static_cast<unsigned char>(*p) > ' ') {
            ++p;
        }
    }
    while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') {
        ++p;
    }
    return p;
}

} // namespace win_runtime
