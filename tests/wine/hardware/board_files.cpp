// The board's files, written whole (a temporary file and a rename) so a
// reader never sees a part:
//   LUMIVEX_BOARD_DUMP    the board's state (platform/adapter_model/board_dump.h)
//   LUMIVEX_BOARD_TRACE   the first kTraced events, one a line:
//                           in|out PPPP WIDTH VVVV if|noif   or   cli|sti
//                         then "dac entries N unblanked M": the DAC entries
//                         written (index, R, G, B) and those whose index
//                         write did not directly follow a status read that
//                         reported blanking or retrace.
// Both follow each whole palette written and each change of register 0xE0.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/adapter_model/board_dump.h"
#include "tests/wine/hardware/board_files.h"
#include "tests/wine/hardware/hardware.h"

namespace hardware {

namespace {

constexpr size_t kTraced = 64;
std::string traceLines;
size_t traced = 0;
uint64_t dacEntries = 0;
uint64_t dacUnblanked = 0;
// Whether the last port access was a status read that reported blanking or
// retrace.
bool afterBlankRead = false;
uint8_t writtenControl = 0;

std::string Env(const char* name) {
    char value[1024];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void WriteWhole(const std::string& path, const std::string& text) {
    if (path.empty()) {
        return;
    }
    std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        Fault("cannot write " + temporary);
        return;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
    CloseHandle(file);
    if (!ok || written != text.size() ||
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        Fault("cannot replace " + path);
    }
}

void WriteFiles() {
    static const std::string dump = Env("LUMIVEX_BOARD_DUMP");
    static const std::string trace = Env("LUMIVEX_BOARD_TRACE");
    WriteWhole(dump, adapter_model::BoardDumpText(TheBoard()));
    char counts[96];
    snprintf(counts, sizeof counts, "dac entries %llu unblanked %llu\n",
             (unsigned long long)dacEntries, (unsigned long long)dacUnblanked);
    WriteWhole(trace, traceLines + counts);
}

void Trace(const char* what, int width, uint16_t port, uint16_t value) {
    if (traced >= kTraced) {
        return;
    }
    traced++;
    char line[64];
    if (width == 0) {
        snprintf(line, sizeof line, "%s\n", what);
    } else {
        snprintf(line, sizeof line, "%s %04X %d %04X %s\n", what, port, width, value,
                 TheBoard().InterruptsEnabled() ? "if" : "noif");
    }
    traceLines += line;
}

} // namespace

adapter_model::Board& TheBoard() {
    static adapter_model::Board board;
    return board;
}

uint16_t Record(Event event, int width, uint16_t port, uint16_t value) {
    adapter_model::Board& board = TheBoard();
    switch (event) {
    case Event::Cli:
        board.DisableInterrupts();
        Trace("cli", 0, 0, 0);
        return 0;
    case Event::Sti:
        board.EnableInterrupts();
        Trace("sti", 0, 0, 0);
        return 0;
    case Event::In:
        value = width == 8 ? board.InByte(port) : board.InWord(port);
        Trace("in", width, port, value);
        afterBlankRead =
            port == adapter_model::kInputStatusPort &&
            (value & (adapter_model::kStatusBlanking | adapter_model::kStatusVerticalRetrace)) != 0;
        return value;
    case Event::Out:
        break;
    }
    if (port == adapter_model::kDacWriteIndexPort) {
        dacEntries++;
        if (!afterBlankRead) {
            dacUnblanked++;
        }
    }
    afterBlankRead = false;
    if (width == 8) {
        board.OutByte(port, (uint8_t)value);
    } else {
        board.OutWord(port, value);
    }
    Trace("out", width, port, value);
    bool paletteDone = false;
    if (port == adapter_model::kDacDataPort && !board.DacEntryPending()) {
        int size = (board.PaletteControl() & adapter_model::kDacReaches32) != 0 ? 32 : 256;
        int stored = (board.DacWriteIndex() + 255) % 256;
        paletteDone = stored % size == size - 1;
    }
    // Bit 5 only steers the DAC ports for the length of a palette write, but
    // its clearing after the write is a change too: a file written at the
    // palette's last entry alone would keep the bit set.
    if (paletteDone || board.PaletteControl() != writtenControl) {
        writtenControl = board.PaletteControl();
        WriteFiles();
    }
    return 0;
}

void Fault(const std::string& line) {
    static const std::string path = Env("LUMIVEX_BOARD_FAULTS");
    std::string text = "wine_hardware: " + line + "\n";
    OutputDebugStringA(text.c_str());
    fputs(text.c_str(), stderr);
    if (path.empty()) {
        return;
    }
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
        CloseHandle(file);
    }
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "RESULT[,HEXBYTES[,ERROR]]": the escape's return value, the bytes of its
// output block, the last-error value of a negative result.
bool ParseReply(const std::string& text, adapter_model::EscapeReply* reply) {
    size_t comma = text.find(',');
    char* end = NULL;
    std::string head = text.substr(0, comma);
    reply->result = (int32_t)strtol(head.c_str(), &end, 0);
    if (head.empty() || *end != '\0') {
        return false;
    }
    if (comma == std::string::npos) {
        return true;
    }
    size_t second = text.find(',', comma + 1);
    std::string bytes =
        text.substr(comma + 1, second == std::string::npos ? second : second - comma - 1);
    if (bytes.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < bytes.size(); i += 2) {
        int high = HexDigit(bytes[i]);
        int low = HexDigit(bytes[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        reply->output.push_back((uint8_t)(high * 16 + low));
    }
    if (second != std::string::npos) {
        std::string error = text.substr(second + 1);
        reply->lastError = (uint32_t)strtoul(error.c_str(), &end, 0);
        if (error.empty() || *end != '\0') {
            return false;
        }
    }
    return true;
}

} // namespace

void ConfigureBoard() {
    adapter_model::Board& board = TheBoard();
    // The trace file keeps its own first events; the board's ring only feeds
    // the dump's last writes.
    board.SetTraceCapacity(256);
    writtenControl = board.PaletteControl();
    if (Env("LUMIVEX_BOARD_DRIVER") == "none") {
        board.Driver().ImplementNothing();
    }
    static const char* const kCodes[] = {"IC", "MS", "BV", "ID", "VG"};
    for (const char* code : kCodes) {
        std::string text = Env((std::string("LUMIVEX_BOARD_REPLY_") + code).c_str());
        if (text.empty()) {
            continue;
        }
        adapter_model::EscapeReply reply;
        if (ParseReply(text, &reply)) {
            board.Driver().SetReply(code, reply);
        } else {
            Fault(std::string("bad LUMIVEX_BOARD_REPLY_") + code + ": " + text);
        }
    }
    std::string signature = Env("LUMIVEX_BOARD_SIGNATURE");
    if (!signature.empty()) {
        if (signature.size() == 2) {
            board.SetSequencer(adapter_model::kSignatureRegister1, (uint8_t)signature[0]);
            board.SetSequencer(adapter_model::kSignatureRegister2, (uint8_t)signature[1]);
        } else {
            Fault("bad LUMIVEX_BOARD_SIGNATURE: " + signature);
        }
    }
}

} // namespace hardware
