#pragma once
// Pages that a layer above the settings window builds (the shell's access-password page)
// are handed in at start-up by the language reference of their tab's caption; the settings
// window creates them like its own pages.
#include <QString>

class CSetupModalPage;

using SettingsPageFactory = CSetupModalPage* (*)();

void RegisterSettingsPage(const QString& captionRef, SettingsPageFactory factory);
// The factory registered for that caption; null when none was.
SettingsPageFactory RegisteredSettingsPage(const QString& captionRef);
