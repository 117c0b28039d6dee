/*
 * Announces unread mail through sounds, a reader program, a balloon, the tray icon and message
 * boxes. NotifyNewMail goes through these in a fixed order, choosing them by registry values, the
 * account's settings and whether the e-mail page is visible. Its texts and counts cover the lists
 * of all accounts, while the sound and address come from the one account passed in. MarkNotified
 * is a separate step that NotifyNewMail does not call. Where this code walks the shared lists
 * itself, it holds their lock only to copy or flag records, and measures text or writes the log
 * afterwards.
 */
#include "mail/worker/NewMailNotification.h"

#include "foundation/BalloonQueue.h"
#include "foundation/HostMessages.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/worker/IMailCheckHost.h"
#include "mail/store/MessageLog.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "foundation/LangLine.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/WideText.h"

#include <mutex>

namespace {

constexpr int kLogLimit = 50000;
constexpr int kInformationIcon = 32516;
constexpr int kLineWidth = 450;

// A missing value reads as 0, so the settings named DONOT leave their notice on by default, while
// the box at the end of NotifyNewMail stays off until its value is set.
LONG ProductInt(LPCWSTR name)
{
    return ReadRegInt(name, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Without an installed host the page counts as hidden, which lets the balloon, icon and box
// through.
bool EmailPageVisible()
{
    IMailCheckHost* host = GetMailCheckHost();
    return host && host->IsEmailPageVisible();
}

void StartReader()
{
    QString path = GetRegString(u"_Setup_Email_Sounds_readerPath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString parameters = GetRegString(u"_Setup_Email_Sounds_readerParam", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (path.isEmpty())
        return;
    // The stored path may come quoted; the program is started without a shell either way.
    if (path.startsWith(u'"') && path.endsWith(u'"') && path.size() > 1)
        path = path.mid(1, path.size() - 2);
    ShellExecuteDyn(0, u"open", Wide(path), Wide(parameters),
                    nullptr, SW_SHOWNORMAL);
}

void ShowNewMailIcon()
{
    EMAILDATA& data = TheEmailData();
    IMailCheckHost* host = GetMailCheckHost();
    if (!host)
        return;
    // The exchange sets the flag and gives its old value in one step: the first call gets 0 and
    // adds the icon, later ones get 1 and change only the tooltip until the flag is reset. It
    // comes after the host check, so a call without a host does not use up the add.
    const bool add = data.bNewMailIconShown.exchange(1) == 0;
    host->ShowNewMailIcon(BuildNewMailTooltip(), add);
}

} // namespace

// The flag on each record makes a repeated call harmless: records marked before are skipped, so a
// second call on an unchanged list gives 0. An account number outside the lists, such as -1, also
// gives 0.
int MarkNotified(int account)
{
    EMAILDATA& data = TheEmailData();
    if (account < 0 || account >= EMAILDATA::kLists)
        return 0;
    QStringList keys;
    {
        std::lock_guard lock(data.Lock());
        for (MAILDETAILS& record : data.lists[size_t(account)]) {
            if (record.bNotified)
                continue;
            record.bNotified = 1;
            keys << MessageLogKeyOf(record);
        }
    }
    // The log is written outside the list lock, once for all of the check's new messages.
    if (!keys.isEmpty())
        AddToMessageLog(keys, QStringLiteral("__notified_messages.log"), kLogLimit);
    return int(keys.size());
}

QString BuildNewMailBalloonText()
{
    EMAILDATA& data = TheEmailData();
    struct Line {
        QString name;
        QString subject;
    };
    // Names and subjects are copied under the lock, so the slower text measuring below does not
    // hold up other users of the lists.
    std::vector<Line> unread;
    {
        std::lock_guard lock(data.Lock());
        for (const auto& list : data.lists)
            for (const MAILDETAILS& record : list)
                if (!record.bRead)
                    unread.push_back({record.sSenderName, record.sSubject});
    }
    int widest = 0;
    for (const Line& line : unread)
        widest = std::max(widest, MeasureTextWidth(line.name));
    QString text = LangLine(1391) + QStringLiteral("\n");
    for (const Line& line : unread) {
        // Padding goes by measured width, not by character count, as letters differ in width. With
        // a widest name of 80, a name of 63 and a space of 4, five spaces are added and the name
        // ends at 83.
        QString name = line.name;
        while (MeasureTextWidth(name) < widest)
            name += u' ';
        // Both markers are filled in one call, so a "%2" inside a sender's name stays plain text.
        QString row = QStringLiteral("\n%1 \t %2").arg(name, line.subject);
        if (FitTextToWidth(row, kLineWidth))
            row += QStringLiteral("(...)");
        // The "(...)" was added after the row was fitted, so it is not counted in kLineWidth.
        text += row;
    }
    return text;
}

int NewMailBalloonTimeout(const QString& text)
{
    // A text of 200 characters gives 13000 + 4000 = 17000 ms.
    return 13000 + 20 * int(text.size());
}

QString BuildNewMailTooltip()
{
    EMAILDATA& data = TheEmailData();
    const int unread = data.CountMessagesByState(1);
    const int all = data.CountAllMessages();
    const int spam = data.CountMessagesByState(0);
    QString tooltip = QStringLiteral("%1 %2\n%3 %4").arg(LangLine(146)).arg(unread).arg(LangLine(147)).arg(all);
    if (spam > 0)
        tooltip += QStringLiteral("\n%1 %2").arg(LangLine(148)).arg(spam);
    // 127 characters and the terminating null fill the 128 that a Windows tray tooltip can hold.
    return tooltip.left(127);
}

void NotifyNewMail(HWND mainWindow, int account)
{
    // The page is told even when nothing is unread; only the notices to the user depend on the
    // count below.
    if (HWND page = GetEmailPageWindow())
        PostMessage(page, WM_ACCOUNT_STATUS, 0, 110);
    EMAILDATA& data = TheEmailData();
    if (data.CountMessagesByState(1) == 0)
        return;
    EmailAccountSettings settings;
    TheAccountList().GetAccount(account, settings);
    const QString status = QStringLiteral("%1   %2").arg(LangLine(338), settings.sEmail);
    AddActivityLogLine(Wide(status));
    if (ProductInt(u"_Setup_Email_More_RestoreWindowOnNewMail"))
        PostMessage(mainWindow, WM_MAIL_ICON_NOTIFY, 513, 513);

    // Type 0 beeps and type 2 plays the account's file; another value stays silent. The file plays
    // asynchronously, so the worker does not wait for its end.
    if (settings.sTypeOfCustomSoundNotification == 0)
        PlayAlertBeep();
    else if (settings.sTypeOfCustomSoundNotification == 2)
        PlaySoundDyn(Wide(settings.sPathToCustomSound), nullptr, SND_FILENAME | SND_ASYNC);

    // Type 2 starts the reader at once, type 1 only after a Yes, and other values not at all. The
    // question holds this thread, so the balloon and the icon wait for the answer.
    const LONG readerType = ProductInt(u"_Setup_Email_Sounds_ReaderType");
    if (readerType == 2)
        StartReader();
    else if (readerType == 1 &&
             DialogService::MessageBox(LangLine(210), LangLine(211), MB_YESNO | MB_ICONINFORMATION) == IDYES)
        StartReader();

    // Read once, after the question above may have taken a while, so that balloon, icon and box
    // all act on the same answer.
    const bool pageVisible = EmailPageVisible();
    if (!ProductInt(u"_Setup_Email_DONOT_ShowNewMailBalloon") && !pageVisible) {
        const QString text = BuildNewMailBalloonText();
        const POINT anchor{0, 0};
        QueueBalloon(LangLine(23), text, 1, &anchor, NewMailBalloonTimeout(text), kInformationIcon, 0x1C00, 0, QString());
    }
    if (!ProductInt(u"_Setup_Email_DONOT_ShowNewMailIcon") && !pageVisible)
        ShowNewMailIcon();

    LoadMsAgentSettings();
    if (GetMsAgentSettings().bNotifyNewMail && IsWindow(mainWindow))
        PostMessage(mainWindow, WM_AGENT_ANNOUNCE_MAIL, 0, 0);

    // This box comes last because it holds the thread until it is closed; it closes by itself only
    // when the user has set that up.
    if (!pageVisible && ProductInt(u"_Setup_Email_BOX_notify_show")) {
        MessageBoxRequest box;
        box.text = QStringLiteral("\n%1\n%2").arg(LangLine(509), settings.sEmail);
        box.caption = LangLine(211);
        box.type = MB_OK | MB_ICONINFORMATION;
        box.centered = true;
        // The value means "show": ticking the box writes 0.
        box.dontShowText = LangLine(427);
        box.dontShowKey = QString::fromUtf16(CALVORO_MAIN_KEY);
        box.dontShowValue = QStringLiteral("_Setup_Email_BOX_notify_show");
        box.dontShowInverted = true;
        if (ProductInt(u"_Setup_Email_BOX_notify_AutoCloseBox"))
            box.autoCloseSeconds = ProductInt(u"_Setup_Email_BOX_notify_AutoCloseBox_time");
        DialogService::MessageBox(box);
    }
}
