#include "settings/SettingsPageFactories.h"

#include <QHash>

namespace {
// Registered once on the GUI thread before any settings window opens.
QHash<QString, SettingsPageFactory>& Factories()
{
    static QHash<QString, SettingsPageFactory> factories;
    return factories;
}
} // namespace

void RegisterSettingsPage(const QString& captionRef, SettingsPageFactory factory)
{
    Factories().insert(captionRef, factory);
}

SettingsPageFactory RegisteredSettingsPage(const QString& captionRef)
{
    return Factories().value(captionRef, nullptr);
}
