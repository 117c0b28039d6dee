/*
 * Shows a balloon through the common functions object, which is created for the one call and
 * released after it; if it cannot be created, nothing is shown.
 */
#include "plugins/calendar/views/CalendarCommonFun.h"

#include "modules/clients/ComModuleClients.h"
#include "modules/common/ICommonFun.h"
#include "platform/ComRuntime.h"

namespace {
BSTR NewBstr(const QString& text)
{
    // The length is passed explicitly, in UTF-16 units, so a null character does not cut the text.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}
} // namespace

void ShowBalloonTip(const QString& title, const QString& text, QPoint anchor, int icon, HWND parent, UINT options,
                    const QString& link, UINT timeoutMs)
{
    ICommonFun* fun = nullptr;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        fun->LaunchBalloon2(NewBstr(title), NewBstr(text), anchor.x(), anchor.y(), icon, options, LONG(parent),
                            NewBstr(link), timeoutMs);
        fun->Release();
    }
    CoUninitialize();
}
