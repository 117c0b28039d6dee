#pragma once
// The values under the main key's PluginsToLoad: one per enabled plug-in, named after its
// file name, with no data the program uses.
#include "platform/WinTypes.h"

#include <QString>

BOOL HasPluginsValue(const QString& name);
BOOL WritePluginsValue(const QString& name, const QString& data);
// TRUE when the value is gone afterwards.
BOOL DeletePluginsValue(const QString& name);
