// The shell's notification area (the tray) of the simulated Windows 95.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sim/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// The record as the API declares it today, whose later fields Windows 95 does
// not know. That shell takes only the first form: the fields up to and
// including the first 64 characters of the tip, NOTIFYICONDATA_V1_SIZE bytes,
// 88 on the 32-bit platform and 104 in a 64-bit layout such as this host's. A
// record of any other size, the whole record's included, is refused.
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
typedef NOTIFYICONDATA* PNOTIFYICONDATA;

#define NOTIFYICONDATA_V1_SIZE (offsetof(NOTIFYICONDATA, szTip) + 64)

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);

namespace sim::shell {

// One icon in the notification area.
struct TrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0; // 0 without NIF_MESSAGE
    HICON icon = nullptr;
    std::string tip; // at most 63 characters
};

// The icons now in the notification area, in the order they were added.
const std::vector<TrayIcon>& TrayIcons();
const TrayIcon* FindTrayIcon(HWND window, UINT id);

// Every Shell_NotifyIcon call with the action, the record's size and whether
// the shell took it.
struct TrayCall {
    DWORD message = 0;
    DWORD size = 0; // the record's cbSize
    HWND window = nullptr;
    UINT id = 0;
    BOOL result = FALSE;
};
const std::vector<TrayCall>& TrayCalls();

} // namespace sim::shell
