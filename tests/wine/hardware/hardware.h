// wine_hardware.dll: the graphics board of the Wine suite, served from outside
// the program. wine_launch.exe loads it into lumivex.exe or uninstaller.exe
// before their entry point; the programs stay as shipped.
#pragma once

#include <windows.h>

#include <string>

namespace hardware {

// The board's settings, from the environment the program inherits (the
// launcher's and the driver's interface; see tests/wine/hardware/launch.cpp).
void ConfigureBoard();

// Serves cli, sti, in and out as the board answers them.
void InstallPortHandler();

// Points the program's import of GDI32 ExtEscape at the board's driver for
// escape 32990; every other escape goes on to the system.
void PatchExtEscape();

// In a 32-bit process under Wine 8.0's WoW64: gives win32u's missing GDI and
// USER entry points plain answers (tests/wine/hardware/win32u_answers.cpp).
void FillWin32uTable();

// Hooks the program's first thread so the driver can read its popup menu.
void HookMenuReader(HMODULE self);

// Records something the board cannot serve: a line in the faults file
// (LUMIVEX_BOARD_FAULTS), which fails the case.
void Fault(const std::string& line);

} // namespace hardware
