// wine_hardware.dll's start, in the launcher's thread before the program's
// entry point, and the two ways it reaches into the program: the import of
// GDI32 ExtEscape and a message hook for reading the popup menu.
#include <windows.h>

#include <string.h>
#include <tlhelp32.h>

#include <string>

#include "tests/wine/hardware/board_files.h"
#include "tests/wine/hardware/hardware.h"

namespace hardware {

namespace {

typedef int(WINAPI* ExtEscapeProc)(HDC, int, int, LPCSTR, int, LPSTR);
ExtEscapeProc systemExtEscape = NULL;

int WINAPI BoardExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize,
                          LPSTR output) {
    if (escape != adapter_model::DisplayDriver::kEscape) {
        return systemExtEscape(dc, escape, inputSize, input, outputSize, output);
    }
    uint32_t error = 0;
    int result = TheBoard().Driver().Escape(inputSize, input, outputSize, output, &error);
    if (result < 0) {
        SetLastError(error);
    }
    return result;
}

} // namespace

void PatchExtEscape() {
    HMODULE gdi = GetModuleHandleA("gdi32.dll");
    systemExtEscape = gdi != NULL ? (ExtEscapeProc)(void*)GetProcAddress(gdi, "ExtEscape") : NULL;
    if (systemExtEscape == NULL) {
        Fault("no GDI32 ExtEscape in this process");
        return;
    }
    BYTE* base = (BYTE*)GetModuleHandleA(NULL);
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return;
    }
    for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress);
         d->Name != 0; ++d) {
        if (_stricmp((const char*)(base + d->Name), "gdi32.dll") != 0) {
            continue;
        }
        IMAGE_THUNK_DATA* names =
            (IMAGE_THUNK_DATA*)(base +
                                (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const IMAGE_IMPORT_BY_NAME* name =
                (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)name->Name, "ExtEscape") != 0) {
                continue;
            }
            // The loader has bound the imports before any thread runs code of ours.
            if ((void*)slots->u1.Function != (void*)systemExtEscape) {
                Fault("the program's ExtEscape import is not bound to GDI32's");
            }
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = (ULONG_PTR)(void*)BoardExtEscape;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
        }
    }
}

namespace {

// Wine keeps a menu's items in the process that made it: when the driver
// sends "Lumivex Wine Read Menu" to the popup menu's window, this hook reads
// the menu in the program and sends its items back to the driver's window
// (lParam) as WM_COPYDATA, one line an item: "id state text".
LRESULT CALLBACK ReadMenuHook(int code, WPARAM wParam, LPARAM lParam) {
    static UINT readMenu = RegisterWindowMessageA("Lumivex Wine Read Menu");
    const CWPSTRUCT* call = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && call != NULL && call->message == readMenu) {
        HMENU menu = (HMENU)SendMessageA(call->hwnd, MN_GETHMENU, 0, 0);
        std::string lines;
        int count = menu != NULL ? GetMenuItemCount(menu) : -1;
        for (int i = 0; i < count; ++i) {
            // The item's own text in the program's ANSI code page. GetMenuStringA
            // is not used: in a 32-bit process under Wine 8.0's WoW64 mode it
            // converts on the 64-bit side, as UTF-8.
            WCHAR wide[256] = L"";
            GetMenuStringW(menu, (UINT)i, wide, 256, MF_BYPOSITION);
            char text[512] = "";
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
            char head[64];
            wsprintfA(head, "%u %x ", GetMenuItemID(menu, i),
                      GetMenuState(menu, (UINT)i, MF_BYPOSITION));
            lines += head;
            lines += text;
            lines += '\n';
        }
        COPYDATASTRUCT data;
        data.dwData = (ULONG_PTR)count;
        data.cbData = (DWORD)lines.size();
        data.lpData = (PVOID)lines.data();
        SendMessageA((HWND)call->lParam, WM_COPYDATA, (WPARAM)call->hwnd, (LPARAM)&data);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

} // namespace

void HookMenuReader(HMODULE self) {
    // The program's thread is the process's other thread: it has not run yet.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    DWORD program = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() &&
            entry.th32ThreadID != GetCurrentThreadId() && program == 0) {
            program = entry.th32ThreadID;
        }
    }
    CloseHandle(snapshot);
    if (program == 0 || SetWindowsHookExA(WH_CALLWNDPROC, ReadMenuHook, self, program) == NULL) {
        Fault("cannot hook the program's thread for reading its menu");
    }
}

} // namespace hardware

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        hardware::ConfigureBoard();
        hardware::InstallPortHandler();
        hardware::PatchExtEscape();
        if (sizeof(void*) == 4) {
            hardware::FillWin32uTable();
        }
        if (GetModuleHandleA("user32.dll") != NULL) {
            hardware::HookMenuReader(self);
        }
    }
    return TRUE;
}
