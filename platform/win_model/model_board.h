// The simulated board of the Windows build for systems without direct port
// access (lumivex_model.exe): its ports and its display driver's escape.
#pragma once

#include "platform/adapter_model/board.h"

adapter_model::Board& ModelBoard();

// Writes the board's state (platform/adapter_model/board_dump.h) to the file
// that the environment variable LUMIVEX_BOARD_DUMP names, whole: through a
// temporary file beside it and a rename. Nothing without the variable.
void WriteModelBoardFile();
