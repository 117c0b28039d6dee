#pragma once
// The one way into the settings window for the rest of the program: the main menu, the
// tray, the e-mail page, the About page and the first-run pages all open it here.
class IMailCheckWorker;
class QWidget;

// Categories of the settings window.
enum SettingsCategory {
    SETTINGS_GENERAL = 0,
    SETTINGS_APPEARANCE = 1,
    SETTINGS_TRAY_MENU = 2,
    SETTINGS_MOBILE_DEVICES = 3,
    SETTINGS_AGENT_CHARACTERS = 4,
    SETTINGS_EVENT_REMINDERS = 5,
    SETTINGS_EMAIL_ACCOUNTS = 6,
    SETTINGS_EMAIL_READING = 7,
    SETTINGS_WHITE_LIST = 8,
    SETTINGS_EMAIL_FILTERS = 9,
    SETTINGS_SIGNATURES = 10,
    SETTINGS_AUTO_RESPONDER = 11,
    SETTINGS_PLUGINS = 12,
    SETTINGS_SECURITY = 13,
    SETTINGS_CATEGORY_COUNT = 14
};

// Runs the settings window modally at category, over parent (may be null). With the
// accounts category an account index >= 0 opens that account's tab; with the event
// reminders category it opens the settings of the plug-in with that index instead of the
// calendar's. Returns IDOK or
// IDCANCEL once the window has closed; -1 without opening anything for a category outside
// 0..13.
int OpenSettingsWindow(int category, QWidget* parent = nullptr, int accountIndex = -1);

// The mail check that the window stops when it shows the account or auto-responder pages;
// the program sets it while its worker exists.
void SetSettingsMailCheckWorker(IMailCheckWorker* worker);
// Cancels a check in progress; nothing when none runs.
void StopMailCheck();

class IPluginConfigurationSource;
// The loaded plug-ins whose configuration dialogs the plug-in category shows; none until
// the program sets it, and then that category shows an empty page area.
void SetPluginConfigurationSource(IPluginConfigurationSource* source);
IPluginConfigurationSource* GetPluginConfigurationSource();
