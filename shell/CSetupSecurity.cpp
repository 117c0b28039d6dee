/*
 * Lets the user choose when the program asks for its access password and set that password, a
 * reminder question with its answer, and the auto-lock minutes. OnInitDialog fills the page from
 * the main registry key but leaves password and answer empty, so an empty field means "keep what
 * is stored". The chosen mode decides which fields are enabled. OnApply checks the entries first
 * and writes afterwards, so a refused entry changes no stored value, and it clears both secrets
 * from the page once they are saved.
 */
#include "shell/CSetupSecurity.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "settings/SettingsPageFactories.h"
#include "shell/CAskForPasswordAgain.h"
#include "shell/SecurityLock.h"
#include "shell/SecurityPassword.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kTrackedTexts[] = {CSetupSecurity::ID_MODE, CSetupSecurity::ID_PASSWORD, CSetupSecurity::ID_MINUTES,
                                 CSetupSecurity::ID_QUESTION, CSetupSecurity::ID_ANSWER};
// A line's position here becomes its combo box index, and that index is stored as the mode.
// Reordering the lines would change the meaning of settings already saved.
constexpr int kModeLines[] = {287, 288, 289, 307};
constexpr int kLangWarning = 46;
constexpr int kLangFieldEmpty = 294;
constexpr int kLangNoPassword = 9041;
constexpr LPCWSTR kModeValue = u"_Setup_Security_AskForPassword";
constexpr LPCWSTR kQuestionValue = u"_Setup_Security_Pytanie";
constexpr LPCWSTR kMinutesValue = u"_Setup_Security_CoIleBlokowac";
const QString kDefaultMinutes = QStringLiteral("15");

// The id becomes the object name, in the same way as for the mode box.
QLineEdit* AddField(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

// Tells whether there is something to fall back on when a secret field is left empty; the value
// itself is not read back into the page.
bool HasStoredValue(LPCWSTR name)
{
    return !GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER).isEmpty();
}
} // namespace

CSetupSecurity::CSetupSecurity(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(nullptr, 0, kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$286 Security and privacy"));

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QString::number(ID_MODE));

    auto* group = new QGroupBox(QStringLiteral("$290 NOTE: Password is stored in your computer in ENCRYPTED form."), this);
    group->setObjectName(QStringLiteral("1028"));
    m_password = AddField(group, ID_PASSWORD);
    m_password->setEchoMode(QLineEdit::Password);
    m_question = AddField(group, ID_QUESTION);
    m_question->setMaxLength(MAX_QUESTION);
    m_answer = AddField(group, ID_ANSWER);
    m_answer->setEchoMode(QLineEdit::Password);
    m_answer->installEventFilter(this);
    m_minutes = AddField(this, ID_MINUTES);
    // The pattern accepts digits and also an empty field, which is why RestoreEmptyMinutes is
    // needed.
    m_minutes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_minutes));
    m_minutes->setAlignment(Qt::AlignCenter);
    m_minutes->setMaximumWidth(60);
    m_minutes->installEventFilter(this);

    auto* fields = new QGridLayout(group);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"$122 Password:", m_password},
        {"$292 Enter QUESTION that will help you when you forget the password:", m_question},
        {"$293 Enter correct answer for the question above:", m_answer}};
    int row = 0;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QLatin1String(text), group);
        label->setBuddy(edit);
        // Each pair takes two grid rows, label above field: labels land in rows 0, 2 and 4, fields
        // in 1, 3 and 5.
        fields->addWidget(label, row++, 0);
        fields->addWidget(edit, row++, 0);
    }

    auto* minutesRow = new QHBoxLayout;
    minutesRow->addWidget(m_minutes);
    minutesRow->addWidget(new QLabel(QStringLiteral("$304 minutes."), this));
    minutesRow->addStretch(1);

    QPushButton* apply = AddApplyButton();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_mode);
    layout->addLayout(minutesRow);
    layout->addWidget(group, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

// Registers a function that makes the page, so no page is built until one is asked for.
void CSetupSecurity::Register()
{
    RegisterSettingsPage(QStringLiteral("$286 Security and privacy"), [] { return static_cast<CSetupModalPage*>(new CSetupSecurity); });
}

void CSetupSecurity::OnInitDialog()
{
    for (int item = 0; item < int(std::size(kModeLines)); ++item)
        m_mode->addItem(LangLine(kModeLines[item]));
    int mode = ReadRegInt(kModeValue, SECURITY_MODE_NONE, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // The lock asks every time in a mode it does not know, so the page shows that mode.
    if (mode < SECURITY_MODE_NONE || mode > SECURITY_MODE_AUTOLOCK)
        mode = SECURITY_MODE_ALWAYS;
    m_mode->setCurrentIndex(mode);
    m_question->setText(GetRegString(kQuestionValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    m_minutes->setText(GetRegString(kMinutesValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // Done before the snapshot, so a filled-in 15 is part of the starting state and not a change
    // by the user.
    RestoreEmptyMinutes();
    EnableFields(false);
    TakeSnapshot();
}

// Password, question and answer are open in every mode but "none", the minutes only in auto-lock
// mode. The focus moves only after a change by the user; while the page is being filled it stays
// where it is.
void CSetupSecurity::EnableFields(bool focusMinutes)
{
    const int mode = m_mode->currentIndex();
    for (QLineEdit* edit : {m_password, m_question, m_answer})
        edit->setEnabled(mode != SECURITY_MODE_NONE);
    m_minutes->setEnabled(mode == SECURITY_MODE_AUTOLOCK);
    if (focusMinutes && mode == SECURITY_MODE_AUTOLOCK)
        m_minutes->setFocus();
}

void CSetupSecurity::RestoreEmptyMinutes()
{
    if (m_minutes->text().isEmpty())
        m_minutes->setText(kDefaultMinutes);
}

void CSetupSecurity::OnCommand(int id)
{
    if (id == ID_MODE)
        EnableFields(true);
    CSetupModalPage::OnCommand(id);
}

bool CSetupSecurity::eventFilter(QObject* watched, QEvent* event)
{
    // The answer is readable while it is being typed and masked once the focus leaves. The event
    // still goes on to the base class, so the field handles it as usual.
    if (watched == m_answer && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_answer->setEchoMode(event->type() == QEvent::FocusIn ? QLineEdit::Normal : QLineEdit::Password);
    else if (watched == m_minutes && event->type() == QEvent::FocusOut)
        RestoreEmptyMinutes();
    return CSetupModalPage::eventFilter(watched, event);
}

// Returns false in every case, so OnApply can warn and give up in one statement.
bool CSetupSecurity::Refuse(const QString& text)
{
    DialogService::MessageBox(text, LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
    return false;
}

BOOL CSetupSecurity::OnApply()
{
    // Applying can happen while a field still has the focus, so the work that eventFilter does on
    // leaving a field is repeated here.
    RestoreEmptyMinutes();
    m_answer->setEchoMode(QLineEdit::Password);
    const int mode = m_mode->currentIndex();
    if (mode == SECURITY_MODE_ALWAYS)
        SetSecurityUnlocked(FALSE);
    const QString password = m_password->text();
    // Checked in every mode, because a typed password is stored below whatever the mode is.
    if (password.size() > MAX_PASSWORD) {
        DialogService::MessageBox(QStringLiteral("Password TOO long !\n\nMax. password lenght: 300 characters."), QString(), MB_OK);
        return FALSE;
    }
    // Mode "none" needs no entries and does not erase the stored password or answer, so protection
    // can be turned on again later without typing them anew.
    if (mode != SECURITY_MODE_NONE) {
        // Storing the hash of the empty password would leave the lock open while looking set.
        if (password.isEmpty() && !HasStoredValue(u"SecurityPasswd"))
            return Refuse(LangLine(kLangNoPassword));
        // A new password must be typed a second time; backing out of that ends the apply before
        // anything is written.
        if (!password.isEmpty() && CAskForPasswordAgain(password, this).DoModal() != IDOK)
            return FALSE;
        // The question is shown on the page and so must be there each time, while an empty answer
        // is fine when one is already stored.
        if (m_question->text().isEmpty() || (m_answer->text().isEmpty() && !HasStoredValue(u"SecurityReply")))
            return Refuse(LangLine(kLangFieldEmpty));
    }

    CBusyCursor busy(this);
    // The first write that fails skips those after it and leads to ReportSaved(false). The typed
    // secrets then stay in their fields, so the user can apply again.
    bool saved = WriteRegInt(kModeValue, mode, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (saved && !password.isEmpty())
        saved = StoreSecurityPassword(password);
    if (saved && !m_answer->text().isEmpty())
        saved = WriteEncodedRegString(QStringLiteral("SecurityReply"), m_answer->text());
    saved = saved && WriteRegString(kQuestionValue, m_question->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER) &&
            WriteRegString(kMinutesValue, m_minutes->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Takes no values, so the new mode and minutes have to be stored before this call.
    RearmLockTimer();
    busy.Restore();
    if (!saved)
        return ReportSaved(false);
    // The secrets are kept only in their stored forms from here on.
    m_password->clear();
    m_answer->clear();
    return TRUE;
}

BOOL CSetupSecurity::ApplyOnOk()
{
    return PostApplyCommand();
}
