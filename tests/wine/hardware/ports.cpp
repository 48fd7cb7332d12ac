// The board's port space, reached by the program's own in, out, cli and sti.
// Under Wine these raise EXCEPTION_PRIV_INSTRUCTION; a vectored handler
// decodes the instruction at the faulting address, does it on the board model
// and continues after it. Every form lumivex uses is here: in and out of a
// byte or a word (the 0x66 operand-size prefix), the port in DX or as an
// immediate byte. Anything else is a fault of the case, with its address.
#include <windows.h>

#include <stdio.h>

#include <string>

#include "platform/adapter_model/board.h"
#include "platform/adapter_model/board_dump.h"
#include "tests/wine/hardware/board_files.h"
#include "tests/wine/hardware/hardware.h"

namespace hardware {

namespace {

// The registers the instructions use, in either architecture's context.
#if defined(__x86_64__)
DWORD64& Ip(CONTEXT* c) {
    return c->Rip;
}
DWORD64& Ax(CONTEXT* c) {
    return c->Rax;
}
DWORD64 Dx(const CONTEXT* c) {
    return c->Rdx;
}
#else
DWORD& Ip(CONTEXT* c) {
    return c->Eip;
}
DWORD& Ax(CONTEXT* c) {
    return c->Eax;
}
DWORD Dx(const CONTEXT* c) {
    return c->Edx;
}
#endif

bool KnownPort(uint16_t port, int width) {
    adapter_model::Board& board = TheBoard();
    uint16_t last = (uint16_t)(port + width / 8 - 1);
    auto known = [&](uint16_t p) {
        uint16_t base = board.ExtendedBase();
        return p == adapter_model::kSequencerIndexPort || p == adapter_model::kSequencerDataPort ||
               p == adapter_model::kDacWriteIndexPort || p == adapter_model::kDacDataPort ||
               p == adapter_model::kInputStatusPort || (base != 0 && p >= base && p < base + 4);
    };
    return known(port) && known(last);
}

std::string Hex(uintptr_t value) {
    char text[32];
    snprintf(text, sizeof text, "%llX", (unsigned long long)value);
    return text;
}

LONG Serve(EXCEPTION_POINTERS* info);

// The program's last-error value stays as it was: the board's files are
// written from inside the handler, in the middle of the program's code.
LONG CALLBACK PortHandler(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != STATUS_PRIVILEGED_INSTRUCTION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    DWORD lastError = GetLastError();
    LONG result = Serve(info);
    SetLastError(lastError);
    return result;
}

LONG Serve(EXCEPTION_POINTERS* info) {
    CONTEXT* context = info->ContextRecord;
    const uint8_t* code = (const uint8_t*)(uintptr_t)Ip(context);
    int length = 0;
    bool word = false;
    if (code[0] == 0x66) {
        word = true;
        length = 1;
    }
    uint8_t op = code[length++];
    int width = word ? 16 : 8;
    bool dword = !word && (op == 0xE5 || op == 0xE7 || op == 0xED || op == 0xEF);
    uint16_t port = 0;
    bool in = false;
    switch (op) {
    case 0xFA:
    case 0xFB:
        if (word) {
            break;
        }
        Record(op == 0xFA ? Event::Cli : Event::Sti, 0, 0, 0);
        Ip(context) += length;
        return EXCEPTION_CONTINUE_EXECUTION;
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
        port = code[length++];
        in = op == 0xE4 || op == 0xE5;
        break;
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        port = (uint16_t)Dx(context);
        in = op == 0xEC || op == 0xED;
        break;
    default:
        op = 0;
        break;
    }
    bool byteForm = op == 0xE4 || op == 0xE6 || op == 0xEC || op == 0xEE;
    if (op == 0 || dword || (word && byteForm)) {
        Fault("unknown privileged instruction at " + Hex(Ip(context)) + ": bytes " + Hex(code[0]) +
              " " + Hex(code[1]) + " " + Hex(code[2]));
        return EXCEPTION_CONTINUE_SEARCH; // the program ends as it would without us
    }
    if (byteForm) {
        width = 8;
    }
    if (!KnownPort(port, width)) {
        Fault("access to port " + Hex(port) + " (" + std::to_string(width) + " bits, " +
              (in ? "in" : "out") + ") at " + Hex(Ip(context)) + ", which the board does not have");
    }
    if (in) {
        uint16_t value = Record(Event::In, width, port, 0);
        if (width == 8) {
            Ax(context) = (Ax(context) & ~(uintptr_t)0xFF) | value;
        } else {
            Ax(context) = (Ax(context) & ~(uintptr_t)0xFFFF) | value;
        }
    } else {
        uint16_t value = (uint16_t)(width == 8 ? (Ax(context) & 0xFF) : (Ax(context) & 0xFFFF));
        Record(Event::Out, width, port, value);
    }
    Ip(context) += length;
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

void InstallPortHandler() {
    AddVectoredExceptionHandler(1, PortHandler);
}

} // namespace hardware
