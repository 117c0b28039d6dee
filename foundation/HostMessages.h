#pragma once
// The numbered messages that cross modules, threads or processes: those of the main
// window, and those every status or folder window answers.
#include "platform/Bstr.h"
#include "platform/WindowMessages.h"

#include <cstdint>

// Main window.
constexpr UINT WM_MAIL_ICON_NOTIFY = 0x400;      // also the wake-up from a second copy (-1, 513)
constexpr UINT WM_MAINICON_NOTIFY = 0x401;
constexpr UINT WM_ONLINEICON_NOTIFY = 0x402;
constexpr UINT WM_AGENT_ANNOUNCE_MAIL = 0x403;
constexpr UINT WM_AGENT_REQUEST_DONE = 0x404;
constexpr UINT WM_SET_CONNECTION_STATE = 0x406;
constexpr UINT WM_SHOW_STARTUP_DIALOGS = 0x407;
constexpr UINT WM_AFTER_INIT = 0x408;
constexpr UINT WM_MAILCHECK_PROGRESS = 0x40A;
constexpr UINT WM_APPLY_MENU = 0x40B;
constexpr UINT WM_REFRESH_MAINICON = 0x40C;
constexpr UINT WM_COMPOSE_REQUEST = 0x40D;       // from another process, with the shared block below
constexpr UINT WM_FORWARD_TO_MOBILE = 0x40E;
constexpr UINT WM_FORWARD_TO_MOBILE_DONE = 0x40F;
constexpr UINT WM_TRANSLATE_WINDOW = 0x419;
constexpr UINT WM_GET_LANGUAGE_TEXT = 0x41A;
constexpr UINT WM_TRANSLATE_TEXT = 0x41B;
constexpr UINT WM_COMPOSE_HTML_MESSAGE = 0x41E;
constexpr UINT WM_COMPOSE_MESSAGE = 0x41F;
constexpr UINT WM_SHOW_BALLOON = 0x420;
constexpr UINT WM_OPEN_SETTINGS = 0x421;
constexpr UINT WM_GET_ONLINE_SESSION = 0x422;
constexpr UINT WM_ASK_APP_PASSWORD = 0x423;
constexpr UINT WM_ONLINE_MAIL_READ = 0x428;

// The e-mail page: wParam 0 and lParam 200 say that the activity log changed; wParam a
// percentage and lParam 202 report the progress of a mail check.
constexpr UINT WM_ACCOUNT_STATUS = 0x401;

// The local folders window.
constexpr UINT WM_FOLDER_REFRESH = WM_USER + 1;
// Status windows: lParam is a record {text, value}; a non-zero answer means cancelled.
constexpr UINT WM_WAIT_PROGRESS = WM_USER + 50;

// The shared block of a compose request: one zero-terminated 8-bit mailto line.
constexpr const char16_t* COMPOSE_REQUEST_BLOCK_NAME = u"CV-EMAIL-6F9E-45fa-897C-D392F73A0F2F";
constexpr DWORD COMPOSE_REQUEST_BLOCK_SIZE = 1040;

// WM_SHOW_BALLOON's record, filled by the sender and passed by address in wParam. The host
// frees the three texts and sets them to null; the record stays the sender's.
struct BALLOON_INFO {
    BSTR title = nullptr;
    BSTR text = nullptr;
    // Opened from the balloon; used by the queued balloons only.
    BSTR url = nullptr;
    // The screen anchor; (-1, -1) is no point.
    int32_t x = -1;
    int32_t y = -1;
    int32_t timeout = 0;
    int32_t icon = 0;
    // The notification-area icon to point at (window, iconId); window 0 uses the point.
    int32_t iconId = 0;
    HWND window = 0;
    // 1: through the common functions module; 0: through the program's balloon queue.
    BOOL useCommonModule = 0;
};

// WM_FORWARD_TO_MOBILE's block: six texts, allocated by the sender with new. Once the host
// has answered 1 the block and its texts are the host's; any other answer leaves them the
// sender's.
struct FORWARD_TO_MOBILE_INFO {
    enum Index {
        SENDER_TEXT = 0,
        BODY = 1,
        SUBJECT = 2,
        TAG = 3,          // returned unchanged with WM_FORWARD_TO_MOBILE_DONE
        DONE_WINDOW = 4,  // decimal handle that gets WM_FORWARD_TO_MOBILE_DONE
        OWNER_WINDOW = 5, // decimal handle of the owner of the host's boxes
        COUNT = 6
    };
    BSTR texts[COUNT] = {};
};
static_assert(sizeof(FORWARD_TO_MOBILE_INFO) == FORWARD_TO_MOBILE_INFO::COUNT * sizeof(BSTR));
// WM_FORWARD_TO_MOBILE's lParam: the number of texts in the block.
constexpr LPARAM FORWARD_TO_MOBILE_TEXT_COUNT = FORWARD_TO_MOBILE_INFO::COUNT;
// WM_FORWARD_TO_MOBILE_DONE's lParam; its wParam is a new text with the block's tag, which
// the receiver frees.
constexpr LPARAM FORWARD_TO_MOBILE_DONE_CODE = 1000;
