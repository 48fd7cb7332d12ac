// A hook library of the Wine suite. Wine keeps a menu's items in the process
// that made it, so the driver cannot read lumivex's popup menu with
// GetMenuString. It hooks lumivex's thread with this library instead (as
// accessibility tools do): Wine loads it into lumivex, and when the driver
// sends the message "Lumivex Wine Read Menu" to the popup menu's window, the
// hook reads the menu there and sends its items back to the driver's window
// (lParam) as WM_COPYDATA, one line an item: "id state text".
#include <windows.h>

#include <stdio.h>

#include <string>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ReadMenuHook(int code, WPARAM wParam, LPARAM lParam) {
    static UINT readMenu = RegisterWindowMessageA("Lumivex Wine Read Menu");
    const CWPSTRUCT* call = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && call != NULL && call->message == readMenu) {
        HMENU menu = (HMENU)SendMessageA(call->hwnd, MN_GETHMENU, 0, 0);
        std::string lines;
        int count = menu != NULL ? GetMenuItemCount(menu) : -1;
        for (int i = 0; i < count; ++i) {
            char text[256] = "";
            GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
            char head[64];
            snprintf(head, sizeof head, "%u %x ", GetMenuItemID(menu, i),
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
