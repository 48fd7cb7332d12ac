// The board's state as text, for checks from outside the process that drives
// it (the board-model Windows build writes it to a file; the Wine suite reads
// it). One item a line:
//   lumivex board
//   register E0 XX
//   palette256 RRGGBB... (256 entries)
//   palette32 RRGGBB...  (32 entries)
//   port PPPP reads N writes N     (every port accessed, ascending)
//   write PPPP VVVV                (the last port writes, oldest first)
//   end
// All numbers but the counts are hexadecimal. "end" closes a whole dump.
#pragma once

#include <cstddef>
#include <string>

#include "platform/adapter_model/board.h"

namespace adapter_model {

// Port writes the dump lists at most.
constexpr size_t kDumpedWrites = 16;

std::string BoardDumpText(const Board& board);

} // namespace adapter_model
