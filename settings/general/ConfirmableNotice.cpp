/*
 * Fills in a message box request from language lines and the caller's arguments and hands it to
 * DialogService, ignoring the answer.
 */
#include "settings/general/ConfirmableNotice.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CMessageBox.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangInfo = 404;
constexpr int kLangDontShow = 427;
} // namespace

void ShowConfirmableNotice(int textLine, const QString& confirmationValue, int autoCloseSeconds)
{
    MessageBoxRequest request;
    request.text = LangLine(textLine);
    request.caption = LangLine(kLangInfo);
    request.type = MB_OK | MB_ICONINFORMATION;
    request.dontShowText = LangLine(kLangDontShow);
    request.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    // Notices given the same value name share one answer, so a separate notice needs a name of its
    // own.
    request.dontShowValue = confirmationValue;
    request.autoCloseSeconds = autoCloseSeconds;
    DialogService::MessageBox(request);
}
