/*
 * Builds the error text in up to three parts (message, socket error, hint) and shows it in a box
 * that times out. Whether it appears depends on one registry value while the e-mail page is
 * visible and on another while it is hidden.
 */
#include "mail/worker/ShowNetworkError.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/worker/IMailCheckHost.h"
#include "platform/DialogService.h"
#include "platform/MessageBoxRequest.h"
#include "platform/WinSock.h"

namespace {

const QString kRule = QStringLiteral("\n\n------\n");
constexpr LPCWSTR kDontShowValue = u"_Setup_Email_Network_DONOT_ShowErrors";

QString SocketErrorText(int socketError)
{
    // ERROR_USER_EXISTS is never looked up as a system text; like a code without one, it gets the
    // general line with the number put in place of "%d".
    const QString system = socketError == ERROR_USER_EXISTS ? QString() : GetSystemErrorText(socketError);
    if (!system.isEmpty())
        return system;
    return LangLine(439).replace(QStringLiteral("%d"), QString::number(socketError));
}

} // namespace

void ShowNetworkError(const QString& text, int socketError, bool addSocketError, bool allowDontShow)
{
    MessageBoxRequest box;
    box.text = text;
    if (addSocketError) {
        box.text += kRule + SocketErrorText(socketError);
        // Codes not named here get the error text without a hint.
        if (socketError == WSAEINVAL || socketError == WSAHOST_NOT_FOUND)
            box.text += kRule + LangLine(436);
        else if (socketError == WSAETIMEDOUT)
            box.text += kRule + LangLine(437);
        else if (socketError == WSAECONNREFUSED)
            box.text += kRule + LangLine(438);
    }
    // With no host the page counts as hidden. The first value defaults to 1 and the second to 0,
    // so boxes appear in both states until the user turns them off.
    IMailCheckHost* host = GetMailCheckHost();
    const bool pageVisible = host && host->IsEmailPageVisible();
    if (pageVisible && !ReadRegInt(u"_Setup_Email_Network_ShowForeErrors", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return;
    // The user's "don't show again" from an earlier box: the check goes on without one.
    if (!pageVisible && ReadRegInt(kDontShowValue, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return;
    box.caption = LangLine(45);
    box.type = MB_OK | MB_ICONERROR;
    // The tick box is offered only while the page is hidden, since the value it writes is read
    // only in that state.
    if (allowDontShow && !pageVisible) {
        box.dontShowText = LangLine(427);
        box.dontShowKey = QString::fromUtf16(CALVORO_MAIN_KEY);
        box.dontShowValue = QString::fromUtf16(kDontShowValue);
    }
    box.autoCloseSeconds = kNetworkErrorBoxSeconds;
    DialogService::MessageBox(box);
}
