/*
 * Composes the text of an SMTP failure box and hands it to the dialog service. The details are
 * read from the session, so the box must be shown before the session's next delivery clears them.
 */
#include "mail/smtp/ShowSmtpError.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/smtp/SmtpSession.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangError = 45;
constexpr int kLangLastResponse = 440;
const QString kSeparator = QStringLiteral("\n\n-------------\n");

QString SmtpErrorText(const SmtpSession& session, const QString& text)
{
    QString message = text;
    // Each detail is left out when empty, so a refusal without a socket error shows one separator
    // and the server's answer.
    if (!session.GetErrorText().isEmpty())
        message += kSeparator + session.GetErrorText();
    if (!session.GetLastServerReply().isEmpty())
        message += kSeparator + LangLine(kLangLastResponse) + session.GetLastServerReply();
    return message;
}
} // namespace

void ShowSmtpError(const SmtpSession& session, const QString& text, const QString& dontShowValue,
                   const QString& checkText, int autoCloseSeconds)
{
    MessageBoxRequest request;
    request.text = SmtpErrorText(session, text);
    request.caption = LangLine(kLangError);
    request.type = MB_OK | MB_ICONERROR;
    request.dontShowText = checkText;
    if (!dontShowValue.isEmpty() && !checkText.isEmpty()) {
        request.dontShowKey = QString::fromUtf16(CALVORO_MAIN_KEY u"\\Confirmations");
        request.dontShowValue = dontShowValue;
    }
    // A negative time counts as 0, which means no automatic close.
    request.autoCloseSeconds = autoCloseSeconds > 0 ? autoCloseSeconds : 0;
    DialogService::MessageBox(request);
}
