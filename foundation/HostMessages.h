#pragma once
// The numbered messages that cross modules, threads or processes: those of the main
// window, and those every status or folder window answers.
#include "platform/WindowMessages.h"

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
