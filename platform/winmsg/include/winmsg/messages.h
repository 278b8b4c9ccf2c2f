// Window message numbers and show commands the programs exchange.
#pragma once

#include <cstdint>

namespace brev::winmsg {

// Window-system messages.
inline constexpr uint32_t WM_CREATE = 1;   // lParam: the creation record given to CreateWindow
inline constexpr uint32_t WM_DESTROY = 2;  // to a window made by CreateWindow, as it goes
inline constexpr uint32_t WM_SETTEXT = 12;  // data: the new caption
inline constexpr uint32_t WM_GETTEXT = 13;
inline constexpr uint32_t WM_PAINT = 15;
inline constexpr uint32_t WM_CLOSE = 16;
inline constexpr uint32_t WM_SETTINGCHANGE = 26;  // the desktop's work area or settings changed
inline constexpr uint32_t WM_COPYDATA = 74;       // see COPYDATASTRUCT
inline constexpr uint32_t WM_KEYDOWN = 0x100;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x204;
inline constexpr uint32_t WM_RBUTTONUP = 0x205;
inline constexpr uint32_t WM_USER = 1024;

// Messages between the launcher and its modules.
inline constexpr uint32_t USER_MSG_CLOSE = WM_USER + 100;            // 1124
inline constexpr uint32_t USER_MSG_SHOW = WM_USER + 102;             // 1126
inline constexpr uint32_t USER_MSG_HIDE = WM_USER + 103;             // 1127
inline constexpr uint32_t USER_MSG_PREPARE_TO_EXIT = WM_USER + 107;  // 1131
inline constexpr uint32_t USER_MSG_RELEASE_HANDLE = WM_USER + 109;   // 1133
inline constexpr uint32_t USER_MSG_1134 = WM_USER + 110;             // 1134: a module marks itself active
inline constexpr uint32_t USER_MSG_FORM_POSITION = WM_USER + 300;    // 1324

// What a sender's lParam of WM_COPYDATA points to, in the sender's memory.
// The receiver gets dwData as lParam and the cbData bytes as the message's
// data; the sender's wParam (by custom its own window) passes unchanged.
struct COPYDATASTRUCT {
  uintptr_t dwData;
  uint32_t cbData;
  const void* lpData;
};

// SendMessageTimeout: SMTO_BLOCK waits without handling sends meanwhile.
inline constexpr uint32_t SMTO_NORMAL = 0;
inline constexpr uint32_t SMTO_BLOCK = 1;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

}  // namespace brev::winmsg
