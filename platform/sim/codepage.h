// Conversions between UTF-16 and the ANSI code pages of the simulated Windows:
// among them those of the programs' languages, 1252, 1251 (Russian), 874 (Thai)
// and 950 (Chinese, Taiwan).
#pragma once

#include <string>

#include "platform/sim/types.h"

namespace sim {

// The ANSI code page of a language id: 1251 for Russian, 874 for Thai, 950 for
// Chinese (Taiwan), 1252 for the Western European languages, and the other
// languages' own code pages where the platform has one.
UINT AnsiCodePageOf(LANGID lang);

// The code pages the simulated Windows has: 874, 932, 936, 949, 950 and 1250
// to 1256, every one that AnsiCodePageOf gives.
bool IsKnownCodePage(UINT codePage);

// Characters without a byte in the code page become '?', as the platform's
// default character does (a character is one byte, or two in the double-byte
// code pages 932, 936, 949 and 950); bytes the code page does not define
// become U+FFFD; every other character is converted, none is dropped. A code page that
// IsKnownCodePage refuses throws std::invalid_argument naming it.
std::string WideToAnsi(const std::u16string& text, UINT codePage);
std::u16string AnsiToWide(const std::string& text, UINT codePage);

} // namespace sim
