/*
 * Builds the text of the file-error box from the caller's language lines and shows it with Abort,
 * Retry and Ignore. The caller gets the chosen button back and acts on it.
 */
#include "install/common/FileErrorBox.h"

#include "install/common/SystemError.h"

#include "platform/DialogService.h"
#include "platform/WindowMessages.h"
#include "platform/WideFormat.h"

namespace {
constexpr int kReasonsLine = 448;
constexpr int kDetailLine = 433;
constexpr int kCaptionLine = 434;
constexpr int kMaxText = 999;
} // namespace

QString FileErrorMessage(const std::function<QString(int)>& lineText, const QString& path, LONG code)
{
    // The line's placeholders must take path, number and system text in this order. The string is
    // kept in a variable because WideFormat reads through a pointer into it.
    const QString format = lineText(kDetailLine);
    const QString errorText = GetSystemErrorText(code);
    const WideString detail =
        WideFormat(reinterpret_cast<LPCWSTR>(format.utf16()), reinterpret_cast<LPCWSTR>(path.utf16()), int(code),
                   reinterpret_cast<LPCWSTR>(errorText.utf16()));
    const QString message =
        lineText(kReasonsLine) + u"\n\n--------------\n"_qs + QString::fromUtf16(detail.data(), qsizetype(detail.size())).left(kMaxText);
    // The limit cuts the end, so the reasons survive: if they and the separator take 120
    // characters, 879 remain for the detail.
    return message.left(kMaxText);
}

int ShowFileErrorBox(const std::function<QString(int)>& lineText, const QString& path, LONG code)
{
    return DialogService::MessageBox(FileErrorMessage(lineText, path, code), lineText(kCaptionLine),
                                     MB_ABORTRETRYIGNORE | MB_ICONERROR);
}
