// The board inside wine_hardware.dll and the files through which the suite
// sees it.
#pragma once

#include <stdint.h>

#include "platform/adapter_model/board.h"

namespace hardware {

adapter_model::Board& TheBoard();

enum class Event { In, Out, Cli, Sti };

// Does one access (or change of the interrupt flag) on the board, notes it in
// the trace file and writes the files when a palette or register 0xE0 is
// complete. Returns the value an input reads.
uint16_t Record(Event event, int width, uint16_t port, uint16_t value);

} // namespace hardware
