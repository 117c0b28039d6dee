/*
 * Opens an extracted file in a fixed order: program check, default application, chooser. A refused
 * warning ends the call before an application is looked up, and a failed launch falls through to
 * the chooser just as a missing default does.
 */
#include "mailui/reader/attachments/OpenAttachmentFile.h"

#include "mailui/reader/attachments/COpenWithDialog.h"
#include "mailui/reader/attachments/DesktopApplications.h"
#include "mailui/reader/attachments/IsExecutableFileName.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CMessageBox.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangWarningCaption = 46;
constexpr int kLangDontShowAgain = 427;
constexpr int kLangProgramWarning = 900;
} // namespace

bool ConfirmAttachmentLaunch()
{
    MessageBoxRequest warning;
    warning.text = LangLine(kLangProgramWarning);
    warning.caption = LangLine(kLangWarningCaption);
    warning.type = MB_YESNO | MB_ICONWARNING;
    warning.dontShowText = LangLine(kLangDontShowAgain);
    warning.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    warning.dontShowValue = QStringLiteral("binnary_attachment_launch_warning");
    const int answer = DialogService::MessageBox(warning);
    // Other answers, such as IDNO, refuse the launch.
    return answer == IDYES || answer == IDOK;
}

bool OpenAttachmentFile(const QString& path, QWidget* parent)
{
    if (IsExecutableFileName(path) && !ConfirmAttachmentLaunch())
        return false;
    const QString application = DesktopApplications::DefaultFor(path);
    if (!application.isEmpty() && DesktopApplications::Launch(application, path))
        return true;
    COpenWithDialog chooser(path, parent);
    // The result of the modal loop is not used: closing the chooser says nothing about a start, so
    // Launched() is asked instead.
    chooser.DoModal();
    return chooser.Launched();
}
