// The entry point of the Windows programs, which link no C runtime (the first
// release of Windows 95 ships none): it runs the static constructors, finds
// the GUI command line, calls WinMain and ends the process with its result.
#include <windows.h>

#include "platform/win_runtime/command_line.h"

using Handler = void (*)();

// The linker script lays out the constructors of every object as -1, the
// constructors, 0, each a pointer wide (four bytes on i386, eight on x86_64).
// Constructors run from the last to the first.
extern "C" Handler __CTOR_LIST__[];

namespace {

// Destructors of statics are registered with atexit while the program runs.
// The programs have a handful; more than the table holds are not run, which
// loses nothing since the process ends right after.
constexpr int kMaxExitHandlers = 32;
Handler exitHandlers[kMaxExitHandlers];
int exitHandlerCount;

void RunStaticConstructors() {
    int count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) {
        ++count;
    }
    for (int i = count; i >= 1; --i) {
        __CTOR_LIST__[i]();
    }
}

void RunExitHandlers() {
    while (exitHandlerCount > 0) {
        exitHandlers[--exitHandlerCount]();
    }
}

} // namespace

extern "C" int atexit(void (*handler)()) {
    if (exitHandlerCount == kMaxExitHandlers) {
        return -1;
    }
    exitHandlers[exitHandlerCount++] = handler;
    return 0;
}

// The name the linker takes as the entry of a GUI program. The system's stack
// is only 4-byte aligned on i386, so realign it there for the code compiled
// for 16; x86_64 systems enter with the stack as any call leaves it.
#if defined(__i386__)
#define ENTRY_ALIGNMENT __attribute__((force_align_arg_pointer))
#else
#define ENTRY_ALIGNMENT
#endif
extern "C" __attribute__((noreturn)) ENTRY_ALIGNMENT void WinMainCRTStartup() {
#if defined(__i386__)
    // The x87 unit as a program expects it: every exception masked, rounding
    // to nearest. The curves set 53-bit precision in their static initialiser.
    __asm__ __volatile__("fninit");
#endif
    // On x86_64 the system starts the program with the x87 control word and
    // MXCSR in the calling convention's standard state, which every function
    // must keep: nothing to set (doubles are computed in SSE registers there).
    RunStaticConstructors();

    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
    LPSTR commandLine = const_cast<LPSTR>(win_runtime::SkipProgramName(GetCommandLineA()));

    int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, show);
    RunExitHandlers();
    ExitProcess(static_cast<UINT>(exitCode));
}
