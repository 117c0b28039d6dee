/*
 * Shows and saves the settings for new-mail notices, network errors and the mail time-out, all
 * kept as values of the main key. The constructor builds the controls, OnInitDialog fills them
 * from the registry, and OnApply checks the time-out and writes everything back. Some values are
 * stored as their opposite (the DONOT names), so reading and writing must turn them round in the
 * same way. The column menu is separate from this path: a choice there takes effect at once and
 * does not wait for Apply.
 */
#include "settings/mail/CSetupEmailNetwork.h"

#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CTrackSelect2Button.h"
#include "foundation/controls/IntegerRangeMessage.h"
#include "mail/accounts/ApplicationServices.h"
#include "mailui/EmailColumns.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

namespace {
// Controls tracked for changes. A new box or field that is to be saved by Apply belongs here too;
// the columns button is absent because its choice is not part of Apply.
constexpr int kTrackedChecks[] = {CSetupEmailNetwork::ID_SHOW_BOX,         CSetupEmailNetwork::ID_AUTO_CLOSE,
                                  CSetupEmailNetwork::ID_TRAY_ICON,        CSetupEmailNetwork::ID_BALLOON,
                                  CSetupEmailNetwork::ID_RESTORE_WINDOW,   CSetupEmailNetwork::ID_FOREGROUND_ERRORS,
                                  CSetupEmailNetwork::ID_BACKGROUND_ERRORS};
constexpr int kTrackedTexts[] = {CSetupEmailNetwork::ID_AUTO_CLOSE_TIME, CSetupEmailNetwork::ID_TIMEOUT};
constexpr UINT kColumnsIcon = 8026;
constexpr int kDefaultAutoCloseSeconds = 30;
constexpr int kShortestAutoCloseSeconds = 5;
constexpr int kDefaultTimeoutSeconds = 30;
constexpr int kMaxAutoCloseText = 260;

// Writes "1" while the box is ticked and removes the value otherwise.
bool WriteFlagOrDelete(CRegistryKey& key, LPCWSTR name, bool on)
{
    if (on)
        return key.WriteString(name, u"1");
    // The result is not looked at, so a value that was absent already does not count as a failed
    // save. The flags written this way are read with default 0, which makes a missing value mean
    // "off".
    key.DeleteValue(name);
    return true;
}
} // namespace

CSetupEmailNetwork::CSetupEmailNetwork(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$505 More settings"));

    auto* notification = new QGroupBox(QStringLiteral("$506 New mail notification:"), this);
    notification->setObjectName(QStringLiteral("1195"));
    m_showBox = NewCheckBox(notification, ID_SHOW_BOX, "$507 Show message box when new mail arrives.");
    m_autoClose = NewCheckBox(notification, ID_AUTO_CLOSE, "$508 Auto close this message box after (seconds):");
    m_autoCloseTime = NewLineEdit(notification, ID_AUTO_CLOSE_TIME, true);
    // The same limit cuts the stored text in OnInitDialog, so what is loaded always fits the
    // field.
    m_autoCloseTime->setMaxLength(kMaxAutoCloseText);
    m_autoCloseTime->setMaximumWidth(70);
    m_trayIcon = NewCheckBox(notification, ID_TRAY_ICON, "$504 Show new-mail icon in system tray.");
    m_balloon = NewCheckBox(notification, ID_BALLOON,
                            "$1389 Display a balloon message box in tray with information about new mail.");
    m_restoreWindow = NewCheckBox(notification, ID_RESTORE_WINDOW,
                                  "$591 Restore window of application and select E-mail checker tab.");
    auto* notificationLayout = new QGridLayout(notification);
    notificationLayout->addWidget(m_showBox, 0, 0, 1, 3);
    notificationLayout->addWidget(m_autoClose, 1, 0);
    notificationLayout->addWidget(m_autoCloseTime, 1, 1);
    notificationLayout->addWidget(m_trayIcon, 2, 0, 1, 3);
    notificationLayout->addWidget(m_balloon, 3, 0, 1, 3);
    notificationLayout->addWidget(m_restoreWindow, 4, 0, 1, 3);
    notificationLayout->setColumnStretch(2, 1);

    auto* network = new QGroupBox(QStringLiteral("$181 Network settings."), this);
    network->setObjectName(QStringLiteral("1174"));
    m_backgroundErrors = NewCheckBox(network, ID_BACKGROUND_ERRORS,
                                     "$183 Show network errors when checking for new mail in background.");
    QLabel* timeoutLabel = NewLabel(network, 1028, "$182 Time Out (in seconds).");
    // NewLabel turns wrapping on; here the text is to stay on one line beside its field.
    timeoutLabel->setWordWrap(false);
    m_timeout = NewLineEdit(network, ID_TIMEOUT, true);
    m_timeout->setMaximumWidth(70);
    timeoutLabel->setBuddy(m_timeout);
    auto* networkLayout = new QGridLayout(network);
    networkLayout->addWidget(m_backgroundErrors, 0, 0, 1, 3);
    networkLayout->addWidget(timeoutLabel, 1, 0);
    networkLayout->addWidget(m_timeout, 1, 1);
    networkLayout->setColumnStretch(2, 1);

    m_foregroundErrors = NewCheckBox(this, ID_FOREGROUND_ERRORS,
                                     "$176 Show network errors when checking for new mail and email tab is visible.");
    m_columns = new CTrackSelect2Button(QStringLiteral("$232 Columns to display in lists of e-mails:"), this);
    m_columns->setObjectName(QString::number(ID_COLUMNS));
    m_columns->SetIcon(kColumnsIcon, 20, 14);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_columns);
    layout->addWidget(notification);
    layout->addWidget(network);
    layout->addWidget(m_foregroundErrors);
    layout->addStretch(1);
    layout->addWidget(AddApplyButton());
}

void CSetupEmailNetwork::OnInitDialog()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    m_foregroundErrors->setChecked(key.GetInt(u"_Setup_Email_Network_ShowForeErrors", 1) != 0);
    // Stored as "do not show": a missing value reads as 0 and ticks the box. The tray icon and the
    // balloon below work the same way.
    m_backgroundErrors->setChecked(key.GetInt(u"_Setup_Email_Network_DONOT_ShowErrors", 0) == 0);
    m_trayIcon->setChecked(key.GetInt(u"_Setup_Email_DONOT_ShowNewMailIcon", 0) == 0);
    m_balloon->setChecked(key.GetInt(u"_Setup_Email_DONOT_ShowNewMailBalloon", 0) == 0);
    QString timeout;
    // A missing value gives 30. A stored one is raised to at least 10, so "5" shows as 10, and so
    // does a text that is no number, since toInt gives 0. There is no upper cut here: a stored
    // 20000 is shown as it is and refused by OnApply.
    const int seconds =
        key.ReadString(u"_Setup_Email_Network_TimeOut", timeout) ? std::max(timeout.toInt(), MIN_TIMEOUT) : kDefaultTimeoutSeconds;
    m_timeout->setText(QString::number(seconds));
    m_showBox->setChecked(key.GetInt(u"_Setup_Email_BOX_notify_show", 0) != 0);
    m_autoClose->setChecked(key.GetInt(u"_Setup_Email_BOX_notify_AutoCloseBox", 0) != 0);
    m_restoreWindow->setChecked(key.GetInt(u"_Setup_Email_More_RestoreWindowOnNewMail", 0) != 0);
    const QString closeTime = key.GetString(u"_Setup_Email_BOX_notify_AutoCloseBox_time").left(kMaxAutoCloseText);
    // A missing, zero or non-numeric time becomes 30. A stored "3" is shown unchanged and is
    // raised to 5 when it is next applied.
    m_autoCloseTime->setText(closeTime.toInt() == 0 ? QString::number(kDefaultAutoCloseSeconds) : closeTime);
    // Needs the state of m_showBox, so it runs after the boxes are set. The two calls that follow
    // come last so that they see the page with its loaded values.
    EnableAutoClose();
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Both controls follow the message box setting alone. The seconds can therefore be edited while
// auto close is unticked, and the auto close box keeps its tick while disabled and is saved with
// it.
void CSetupEmailNetwork::EnableAutoClose()
{
    m_autoClose->setEnabled(m_showBox->isChecked());
    m_autoCloseTime->setEnabled(m_showBox->isChecked());
}

void CSetupEmailNetwork::OnCommand(int id)
{
    if (id == ID_SHOW_BOX)
        EnableAutoClose();
    else if (id == ID_COLUMNS)
        OnColumnsMenu();
    // Runs for every id, after the page's own reaction, so the base class finds the controls
    // already updated.
    CSetupModalPage::OnCommand(id);
}

void CSetupEmailNetwork::OnColumnsMenu()
{
    // The menu is owned here and deleted on return. The chosen action is turned into a command id
    // while the menu still exists.
    const std::unique_ptr<QMenu> menu(BuildEmailColumnsMenu(this, FIRST_COLUMN_COMMAND));
    // Opens the menu directly below the button, one pixel left of its edge.
    const QAction* chosen = menu->exec(m_columns->mapToGlobal(QPoint(-1, m_columns->height())));
    const int command = EmailColumnsMenuId(chosen);
    // Commands count from 10, so command 12 switches column 2. A smaller number stands for no
    // column and changes nothing.
    if (command < FIRST_COLUMN_COMMAND)
        return;
    ToggleEmailColumn(command - FIRST_COLUMN_COMMAND);
    // The settings window tells the e-mail page to rebuild its lists when it closes.
    ReloadAccountList(TRUE);
}

BOOL CSetupEmailNetwork::OnApply()
{
    bool number = false;
    const int timeout = m_timeout->text().toInt(&number);
    // Tested before the registry is touched, so a refused time-out leaves all stored values as
    // they were. An empty field fails the conversion and is refused like 9 or 10001. This is the
    // one field that blocks Apply; a bad closing time is corrected instead.
    if (!number || timeout < MIN_TIMEOUT || timeout > MAX_TIMEOUT) {
        ShowIntegerRangeMessage(MIN_TIMEOUT, MAX_TIMEOUT);
        m_timeout->setFocus();
        m_timeout->selectAll();
        return FALSE;
    }
    // Created after the range check, so the message above appears under the normal cursor.
    CBusyCursor busy(this);
    CRegistryKey key;
    bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS);
    // With inverted set the stored text is the opposite of the tick: a ticked balloon box gives
    // true != true, hence "0" for "do not show".
    const auto flag = [](const QCheckBox* box, bool inverted) { return box->isChecked() != inverted ? u"1" : u"0"; };
    // The chain stops at the first write that fails. Values written before it stay in the
    // registry, and the page reports the save as failed.
    saved = saved && key.WriteString(u"_Setup_Email_Network_ShowForeErrors", flag(m_foregroundErrors, false)) &&
            key.WriteString(u"_Setup_Email_DONOT_ShowNewMailIcon", flag(m_trayIcon, true)) &&
            key.WriteString(u"_Setup_Email_Network_DONOT_ShowErrors", flag(m_backgroundErrors, true)) &&
            key.WriteString(u"_Setup_Email_DONOT_ShowNewMailBalloon", flag(m_balloon, true)) &&
            key.WriteString(u"_Setup_Email_Network_TimeOut", Wide(QString::number(timeout))) &&
            WriteFlagOrDelete(key, u"_Setup_Email_BOX_notify_show", m_showBox->isChecked()) &&
            WriteFlagOrDelete(key, u"_Setup_Email_BOX_notify_AutoCloseBox", m_autoClose->isChecked());
    const QString closeTime = m_autoCloseTime->text();
    // Anything below 5 is stored as "5". That covers "3", an empty field and a run of digits too
    // long for an int, because toInt gives 0 for the last two. Otherwise the text is stored as
    // typed, so "007" keeps its zeros. The field itself is not changed.
    saved = saved &&
            key.WriteString(u"_Setup_Email_BOX_notify_AutoCloseBox_time",
                            Wide(closeTime.toInt() >= kShortestAutoCloseSeconds ? closeTime
                                                                                : QString::number(kShortestAutoCloseSeconds))) &&
            WriteFlagOrDelete(key, u"_Setup_Email_More_RestoreWindowOnNewMail", m_restoreWindow->isChecked());
    // Ends the busy cursor before the result is reported.
    busy.Restore();
    return ReportSaved(saved);
}
