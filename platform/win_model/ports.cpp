// The port seam of the Windows build for systems that fault on in/out: every
// access goes to a simulated board inside the process, whose state is written
// to a file for checks from outside (platform/win_model/board_file.cpp).
#include "platform/ports.h"

#include "platform/win_model/model_board.h"

namespace {

uint8_t writtenControl = 0;

// After a write: the file follows each whole palette written (its last entry
// stored) and each change of register 0xE0, so it always shows the palettes and
// the routing; the counts and last writes are those of that moment. Bit 5 only
// steers the DAC ports for the length of a palette write, but its clearing
// after the write is a change too: a file written at the palette's last entry
// alone would keep the bit set.
void AfterWrite(uint16_t port) {
    adapter_model::Board& board = ModelBoard();
    bool paletteDone = false;
    if (port == adapter_model::kDacDataPort && !board.DacEntryPending()) {
        int size = (board.PaletteControl() & adapter_model::kDacReaches32) != 0 ? 32 : 256;
        int stored = (board.DacWriteIndex() + 255) % 256;
        paletteDone = stored % size == size - 1;
    }
    if (paletteDone || board.PaletteControl() != writtenControl) {
        writtenControl = board.PaletteControl();
        WriteModelBoardFile();
    }
}

} // namespace

adapter_model::Board& ModelBoard() {
    static adapter_model::Board board;
    static bool started = false;
    if (!started) {
        started = true;
        // The file lists the last writes; no one reads further back.
        board.SetTraceCapacity(256);
        writtenControl = board.PaletteControl();
    }
    return board;
}

uint8_t PortInByte(uint16_t port) {
    return ModelBoard().InByte(port);
}

void PortOutByte(uint16_t port, uint8_t value) {
    ModelBoard().OutByte(port, value);
    AfterWrite(port);
}

uint16_t PortInWord(uint16_t port) {
    return ModelBoard().InWord(port);
}

void PortOutWord(uint16_t port, uint16_t value) {
    ModelBoard().OutWord(port, value);
    AfterWrite(port);
}

void DisableInterrupts() {
    ModelBoard().DisableInterrupts();
}

void EnableInterrupts() {
    ModelBoard().EnableInterrupts();
}
