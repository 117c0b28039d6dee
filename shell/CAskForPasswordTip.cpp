/*
 * Shows the stored reminder question and accepts its answer in place of the password. A wrong
 * answer leaves the dialog open for another try. A right one first offers the security settings,
 * then ends with IDOK whatever the user chose there.
 */
#include "shell/CAskForPasswordTip.h"

#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/AccessDialogParts.h"
#include "shell/CPropertyAPPLICATION.h"
#include "foundation/LangLine.h"
#include "shell/SecurityPassword.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLangIncorrectAnswer = 300;
constexpr int kLangCorrectAnswer = 299;
constexpr int kLangWarning = 46;
constexpr int kSecuritySettingsCategory = 13;
constexpr int kQuestionMaxBytes = 260;
} // namespace

CAskForPasswordTip::CAskForPasswordTip(QWidget* parent)
    : CResizableDialog(parent)
{
    setWindowTitle(QStringLiteral("$301 Please answer this question:"));
    m_question = new QLabel(this);
    m_question->setObjectName(QStringLiteral("1179"));
    m_question->setWordWrap(true);
    // Unlike the password, the answer is typed in plain sight.
    m_answer = AddAccessEntryField(this, false);
    QDialogButtonBox* buttons = AddAccessButtons(this, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_answer);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void CAskForPasswordTip::OnInitDialog()
{
    // Read at each initialisation, so the question is the one stored at that moment.
    const QString question = GetRegString(u"_Setup_Security_Pytanie", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_question->setText(question.left(kQuestionMaxBytes));
    m_answer->setFocus();
    FitWindowTitle(this);
}

void CAskForPasswordTip::OnOK()
{
    if (!CheckSecurityReply(m_answer->text())) {
        DialogService::MessageBox(LangLine(kLangIncorrectAnswer), LangLine(kLangWarning), MB_OK | MB_ICONERROR);
        // Returning without EndDialog keeps the dialog and the typed text, so that the answer can
        // be corrected.
        return;
    }
    const int answer = DialogService::MessageBox(LangLine(kLangCorrectAnswer), LangLine(kLangWarning),
                                                 MB_YESNO | MB_ICONQUESTION);
    // The settings window answers this on the main window; it runs modally there.
    const HWND mainWindow = CPropertyAPPLICATION::MainWindowHandle();
    // Without a main window there is nobody to open the settings, and the offer is passed over.
    // SendMessage waits for the handler, so this dialog ends only after it has returned. The main
    // window checks the handle in wParam and takes the category from lParam.
    if (answer == IDYES && mainWindow != 0)
        SendMessage(mainWindow, WM_OPEN_SETTINGS, static_cast<WPARAM>(mainWindow), kSecuritySettingsCategory);
    EndDialog(IDOK);
}
