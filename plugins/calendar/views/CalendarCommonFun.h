#pragma once
// The calendar's calls into the common functions module: its balloon window. Creating the
// module's object (with the one-time repair of its registration) and opening addresses are
// the program's own client (modules/clients/ComModuleClients.h), which the plug-in shares.
#include "platform/WinTypes.h"

#include <QPoint>
#include <QString>

// A balloon anchored at the screen point; nothing when the module cannot be created.
void ShowBalloonTip(const QString& title, const QString& text, QPoint anchor, int icon, HWND parent, UINT options,
                    const QString& link, UINT timeoutMs);
