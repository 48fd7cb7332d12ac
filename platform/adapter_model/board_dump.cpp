#include "platform/adapter_model/board_dump.h"

namespace adapter_model {

namespace {

// Formatted by hand: the Windows model build carries no formatted output.
void AppendHex(std::string& out, unsigned value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

void AppendDecimal(std::string& out, uint64_t value) {
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out += reversed[--n];
    }
}

template <size_t N>
void AppendPalette(std::string& out, const char* name, const std::array<Rgb, N>& palette) {
    out += name;
    out += ' ';
    for (const Rgb& e : palette) {
        AppendHex(out, e.r, 2);
        AppendHex(out, e.g, 2);
        AppendHex(out, e.b, 2);
    }
    out += '\n';
}

} // namespace

std::string BoardDumpText(const Board& board) {
    std::string out = "lumivex board\nregister E0 ";
    AppendHex(out, board.PaletteControl(), 2);
    out += '\n';
    AppendPalette(out, "palette256", board.Palette256());
    AppendPalette(out, "palette32", board.Palette32());
    for (uint16_t port : board.PortsUsed()) {
        PortCounts counts = board.PortCount(port);
        out += "port ";
        AppendHex(out, port, 4);
        out += " reads ";
        AppendDecimal(out, counts.reads);
        out += " writes ";
        AppendDecimal(out, counts.writes);
        out += '\n';
    }
    for (const TraceEntry& e : board.LastWrites(kDumpedWrites)) {
        out += "write ";
        AppendHex(out, e.port, 4);
        out += ' ';
        AppendHex(out, e.value, 4);
        out += '\n';
    }
    out += "end\n";
    return out;
}

} // namespace adapter_model
