// The driver computes the palettes it expects with the programs' own curve
// code, which ends in palette writes: in the driver they reach a simulated
// board of its own, which nothing reads.
#include "platform/adapter_model/board.h"
#include "platform/ports.h"

namespace {

adapter_model::Board& DriverBoard() {
    static adapter_model::Board board;
    return board;
}

} // namespace

uint8_t PortInByte(uint16_t port) {
    return DriverBoard().InByte(port);
}

void PortOutByte(uint16_t port, uint8_t value) {
    DriverBoard().OutByte(port, value);
}

uint16_t PortInWord(uint16_t port) {
    return DriverBoard().InWord(port);
}

void PortOutWord(uint16_t port, uint16_t value) {
    DriverBoard().OutWord(port, value);
}

void DisableInterrupts() {
    DriverBoard().DisableInterrupts();
}

void EnableInterrupts() {
    DriverBoard().EnableInterrupts();
}
