#pragma once
// Icon handles: an icon is a picture that its owner must destroy exactly once. The
// process counts the live ones, so that code refreshing an icon every few seconds can be
// shown to leak none.
#include "platform/WinTypes.h"

#include <QImage>

struct IconHandleData;
using HICON = IconHandleData*;

// A new icon holding a copy of the picture; null for a null picture.
HICON CreateIconFromImage(const QImage& image);
// FALSE for a null handle.
BOOL DestroyIcon(HICON icon);
// The icon's picture; a null image for a null handle.
QImage GetIconImage(HICON icon);
// A new icon from the main program's icon resource ("ICON/<id>"); null when it has none.
HICON LoadIconResource(UINT id);
// Icons made and not yet destroyed in this process.
int CountLiveIcons();
