// The notification and network page and the reading and sending page as a user clicks
// them offscreen, each value read back from the store and by the code that uses it; the
// mailto handler against the real xdg-mime in the test's own XDG folders.
#include "settings/mail/CSetupEmailNetwork.h"
#include "settings/mail/CSetupEmailReading.h"
#include "settings/mail/CSetupEmailSignatures.h"
#include "settings/CSetupPagePopUp.h"

#include "foundation/BalloonQueue.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/GetNetworkTimeoutMs.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/worker/IMailCheckHost.h"
#include "mail/worker/NewMailNotification.h"
#include "mail/worker/ShowNetworkError.h"
#include "mailui/EmailColumns.h"
#include "mailui/composer/extras/MailtoHandler.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"
#include "platform/WindowHandle.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {
using SettingsTest::Find;
// Registry key whose CV_BACKUP value holds the desktop entry name of the program that handled
// mailto links before this one.
constexpr LPCWSTR kCommandKey = u"Software\\Classes\\mailto\\shell\\open\\command";
const QString kMailto = QStringLiteral("x-scheme-handler/mailto");

// Runs posted messages before the click, so that the page has settled, and after it, so that the
// next check sees the result. A disabled button ignores click(), so the switch that enables a
// control has to be set first.
void Press(QWidget* page, int id)
{
    SettingsTest::RunPosted();
    Find<QAbstractButton>(page, id)->click();
    SettingsTest::RunPosted();
}

// Posted messages run first, since the state of Apply may still depend on a change notice that has
// not been delivered.
bool ApplyEnabled(QWidget* page, int applyId)
{
    SettingsTest::RunPosted();
    return Find<QAbstractButton>(page, applyId)->isEnabled();
}

bool Checked(QWidget* page, int id)
{
    return Find<QAbstractButton>(page, id)->isChecked();
}

// A press toggles, so the state is compared first and a box that already fits is left alone. On a
// disabled box the press does nothing, and the box silently keeps its state.
void SetChecked(QWidget* page, int id, bool on)
{
    if (Checked(page, id) != on)
        Press(page, id);
}

// setText replaces the whole content and works on a disabled field too, unlike a press on a
// disabled button.
void Type(QWidget* page, int id, const QString& text)
{
    Find<QLineEdit>(page, id)->setText(text);
    SettingsTest::RunPosted();
}

QString Stored(const QString& name)
{
    QString value;
    return ReadRegString(Wide(name), value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) ? value : QStringLiteral("<none>");
}

void Store(const QString& name, const QString& value)
{
    ASSERT_TRUE(WriteRegString(Wide(name), value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

// The result of DeleteValue is not looked at, so names that are not stored may be listed as well.
void Remove(std::initializer_list<const char*> names)
{
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
    for (const char* name : names)
        key.DeleteValue(Wide(QString::fromLatin1(name)));
}

// Chooses the menu item that carries the command id once the menu that the next press
// opens is up (looked for every few milliseconds, from inside the menu's own loop).
void ChooseFromNextMenu(int command, int attempts = 200)
{
    // Has to be called before the press that opens the menu, since that press does not return
    // until the menu closes. The timer fires inside the menu's loop; with the default of 200
    // retries at 10 ms it gives up after about two seconds.
    QTimer::singleShot(10, [command, attempts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            if (attempts > 0)
                ChooseFromNextMenu(command, attempts - 1);
            else
                ADD_FAILURE() << "no menu came up";
            return;
        }
        for (QAction* action : menu->actions()) {
            if (EmailColumnsMenuId(action) == command) {
                // Return on the active item triggers it as a user's key would and closes the menu,
                // which lets the waiting press return. The function leaves at once, because the
                // menu and its actions may no longer be usable after that.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Without this close the menu's loop would go on and the press that opened it would hang
        // instead of the test failing.
        menu->close();
        ADD_FAILURE() << "no menu item " << command;
    });
}

// A host that tells the notification code whether the e-mail page is shown and notes the
// new-mail icon.
class PageHost : public IMailCheckHost {
public:
    bool IsEmailPageVisible() override { return pageVisible; }
    void ShowNewMailIcon(const QString&, bool) override { ++icons; }
    void QueueAutoResponse(const MAILDETAILS&, int) override {}

    // Set by the test before it raises an error; it decides whether the foreground or the
    // background switch applies.
    bool pageVisible = false;
    int icons = 0;
};

// Fixture that sends message boxes to a scripted presenter, so that a box is recorded and answered
// instead of waiting for a user. Tests that need a separate record install a presenter of their
// own for a while and then put this one back.
class MailPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&boxes);
    }
    // The presenter is a member and dies with the fixture, so the service must let go of the
    // pointer first.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    // Shown() grows over the whole test, so the tests compare its size before and after a press
    // instead of expecting a fixed count.
    ScriptedDialogPresenter boxes;
};
} // namespace

TEST_F(MailPages, TheSettingsWindowHostsThePagesOfReadingAndSignatures)
{
    // Number 7 opens the window on the reading page, with the network page behind its tab 1;
    // number 10 opens the signatures page.
    CSetupPagePopUp reading(7);
    reading.resize(900, 640);
    reading.show();
    EXPECT_NE(qobject_cast<CSetupEmailReading*>(reading.HostedPage()), nullptr);
    DialogTest::SaveScreenshot(&reading, u"settings_mail_window_reading"_qs);
    reading.TabControl()->setCurrentIndex(1);
    EXPECT_EQ(reading.TabControl()->tabText(1), u"More settings"_qs);
    EXPECT_NE(qobject_cast<CSetupEmailNetwork*>(reading.HostedPage()), nullptr);
    CSetupPagePopUp signatures(10);
    signatures.show();
    EXPECT_NE(qobject_cast<CSetupEmailSignatures*>(signatures.HostedPage()), nullptr);
}

// ---- notification and network page ----------------------------------------------------

TEST_F(MailPages, NetworkPageShowsStoredValuesByItsRules)
{
    using Page = CSetupEmailNetwork;
    // A missing time-out shows 30 and one below 10 shows 10, so both 7 and -3 become 10, while 15
    // and 10000 stay. A missing, zero or unreadable closing time shows 30; a stored 3 is shown as
    // it is, although Apply raises it to 5.
    struct Case {
        const char* timeout;   // null: missing
        const char* closeTime; // null: missing
        const char* shownTimeout;
        const char* shownCloseTime;
    } const cases[] = {{nullptr, nullptr, "30", "30"}, {"7", "0", "10", "30"},   {"15", "45", "15", "45"},
                       {"-3", "3", "10", "3"},        {"10000", "x", "10000", "30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timeout ? c.timeout : "-") + "/" + (c.closeTime ? c.closeTime : "-"));
        // Both values are removed first, so that a null in a row really means missing and not the
        // value of the row before.
        Remove({"_Setup_Email_Network_TimeOut", "_Setup_Email_BOX_notify_AutoCloseBox_time"});
        if (c.timeout)
            Store(u"_Setup_Email_Network_TimeOut"_qs, QString::fromLatin1(c.timeout));
        if (c.closeTime)
            Store(u"_Setup_Email_BOX_notify_AutoCloseBox_time"_qs, QString::fromLatin1(c.closeTime));
        Page page;
        page.show();
        EXPECT_EQ(Find<QLineEdit>(&page, Page::ID_TIMEOUT)->text(), QString::fromLatin1(c.shownTimeout));
        EXPECT_EQ(Find<QLineEdit>(&page, Page::ID_AUTO_CLOSE_TIME)->text(), QString::fromLatin1(c.shownCloseTime));
        // Showing a corrected number does not count as a change by the user, so Apply stays
        // disabled even where the field differs from the store.
        EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
    }
}

TEST_F(MailPages, NetworkPageStartsFromTheDefaultsAndFollowsTheBoxSwitch)
{
    using Page = CSetupEmailNetwork;
    // With these values gone the page has to fall back on its own defaults. The names with DONOT
    // hold the opposite of their boxes, so a missing one leaves its box ticked.
    Remove({"_Setup_Email_Network_ShowForeErrors", "_Setup_Email_Network_DONOT_ShowErrors",
            "_Setup_Email_DONOT_ShowNewMailIcon", "_Setup_Email_DONOT_ShowNewMailBalloon",
            "_Setup_Email_BOX_notify_show", "_Setup_Email_BOX_notify_AutoCloseBox",
            "_Setup_Email_More_RestoreWindowOnNewMail"});
    Page page;
    page.resize(560, 520);
    page.show();
    for (int id : {Page::ID_FOREGROUND_ERRORS, Page::ID_BACKGROUND_ERRORS, Page::ID_TRAY_ICON, Page::ID_BALLOON})
        EXPECT_TRUE(Checked(&page, id)) << id;
    for (int id : {Page::ID_SHOW_BOX, Page::ID_AUTO_CLOSE, Page::ID_RESTORE_WINDOW})
        EXPECT_FALSE(Checked(&page, id)) << id;
    // The auto-close box and its time belong to the notification box, so they can be used just
    // while that switch is on.
    EXPECT_FALSE(Find(&page, Page::ID_AUTO_CLOSE)->isEnabled());
    EXPECT_FALSE(Find(&page, Page::ID_AUTO_CLOSE_TIME)->isEnabled());
    Press(&page, Page::ID_SHOW_BOX);
    EXPECT_TRUE(Find(&page, Page::ID_AUTO_CLOSE)->isEnabled());
    EXPECT_TRUE(Find(&page, Page::ID_AUTO_CLOSE_TIME)->isEnabled());
    EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    DialogTest::SaveScreenshot(&page, u"settings_mail_network"_qs);
    // The second press brings the switch back to its loaded state, and Apply goes disabled again:
    // the page compares with what it loaded instead of noting that something was touched.
    Press(&page, Page::ID_SHOW_BOX);
    EXPECT_FALSE(Find(&page, Page::ID_AUTO_CLOSE)->isEnabled());
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
}

TEST_F(MailPages, NetworkPageApplyWritesItsValuesAndDeletesUntickedSwitches)
{
    using Page = CSetupEmailNetwork;
    // The rows mix the switches so that neighbouring boxes differ. A closing time below 5 is
    // stored as 5, so 3 and 0 both become 5, while 5 and 120 are kept.
    struct Case {
        bool showBox;
        bool autoClose;
        bool restore;
        bool tray;
        bool balloon;
        bool foreground;
        bool background;
        const char* closeTime;
        const char* storedCloseTime;
    } const cases[] = {
        {true, true, true, false, false, false, false, "3", "5"},
        {true, false, false, true, true, true, true, "5", "5"},
        {false, true, false, true, false, true, false, "0", "5"},
        {false, false, true, false, true, false, true, "120", "120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeTime);
        // Every switch stored on, so that an unticked one shows what Apply does with it.
        for (const char* name : {"_Setup_Email_BOX_notify_show", "_Setup_Email_BOX_notify_AutoCloseBox",
                                 "_Setup_Email_More_RestoreWindowOnNewMail"})
            Store(QString::fromLatin1(name), u"1"_qs);
        Page page;
        page.show();
        // The box switch goes on first because the auto-close box is disabled without it. The
        // row's own value for the switch follows once auto-close and its time are set.
        SetChecked(&page, Page::ID_SHOW_BOX, true);
        SetChecked(&page, Page::ID_AUTO_CLOSE, c.autoClose);
        Type(&page, Page::ID_AUTO_CLOSE_TIME, QString::fromLatin1(c.closeTime));
        SetChecked(&page, Page::ID_SHOW_BOX, c.showBox);
        SetChecked(&page, Page::ID_RESTORE_WINDOW, c.restore);
        SetChecked(&page, Page::ID_TRAY_ICON, c.tray);
        SetChecked(&page, Page::ID_BALLOON, c.balloon);
        SetChecked(&page, Page::ID_FOREGROUND_ERRORS, c.foreground);
        SetChecked(&page, Page::ID_BACKGROUND_ERRORS, c.background);
        Type(&page, Page::ID_TIMEOUT, u"45"_qs);
        Press(&page, Page::ID_APPLY);
        EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
        // The page has two ways of storing a switch. The notification box, auto-close and window
        // restore are written as 1 or deleted, which flag expects; the icon, balloon and error
        // switches are written as 1 or 0, which number expects.
        const auto flag = [](bool on) { return on ? u"1"_qs : u"<none>"_qs; };
        const auto number = [](bool on) { return on ? u"1"_qs : u"0"_qs; };
        EXPECT_EQ(Stored(u"_Setup_Email_BOX_notify_show"_qs), flag(c.showBox));
        EXPECT_EQ(Stored(u"_Setup_Email_BOX_notify_AutoCloseBox"_qs), flag(c.autoClose));
        EXPECT_EQ(Stored(u"_Setup_Email_More_RestoreWindowOnNewMail"_qs), flag(c.restore));
        EXPECT_EQ(Stored(u"_Setup_Email_BOX_notify_AutoCloseBox_time"_qs), QString::fromLatin1(c.storedCloseTime));
        // The value says "do not show", so it is the opposite of the box: a ticked tray box is
        // stored as 0. The same holds for the balloon and for background errors, but not for
        // foreground errors.
        EXPECT_EQ(Stored(u"_Setup_Email_DONOT_ShowNewMailIcon"_qs), number(!c.tray));
        EXPECT_EQ(Stored(u"_Setup_Email_DONOT_ShowNewMailBalloon"_qs), number(!c.balloon));
        EXPECT_EQ(Stored(u"_Setup_Email_Network_ShowForeErrors"_qs), number(c.foreground));
        EXPECT_EQ(Stored(u"_Setup_Email_Network_DONOT_ShowErrors"_qs), number(!c.background));
        EXPECT_EQ(Stored(u"_Setup_Email_Network_TimeOut"_qs), u"45"_qs);
        // The auto-close box keeps its state while the box switch hides it.
        Page again;
        again.show();
        // In the third row the box switch is off while auto-close is on: the reopened page shows
        // auto-close ticked but disabled, which means Apply stored it although it could not be
        // used.
        EXPECT_EQ(Checked(&again, Page::ID_AUTO_CLOSE), c.autoClose);
        EXPECT_EQ(Find(&again, Page::ID_AUTO_CLOSE)->isEnabled(), c.showBox);
    }
    // No box came up that the test had not scripted, so closing times below 5 are raised without a
    // message.
    EXPECT_EQ(boxes.Unscripted(), 0);
}

TEST_F(MailPages, TimeOutOutsideItsRangeIsRefusedAndNothingIsWritten)
{
    using Page = CSetupEmailNetwork;
    // 9 and 10001 lie just outside the range, 10 and 10000 just inside. An empty field is refused
    // too, and 99999999999 is more than a 32-bit integer can hold, so it must not wrap round into
    // the range.
    struct Case {
        const char* typed;
        bool accepted;
    } const cases[] = {{"5", false}, {"9", false}, {"", false}, {"10001", false}, {"99999999999", false},
                       {"10", true}, {"10000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Store(u"_Setup_Email_Network_TimeOut"_qs, u"30"_qs);
        Store(u"_Setup_Email_BOX_notify_show"_qs, u"1"_qs);
        Page page;
        page.show();
        // Unticks the switch stored as 1 above. This second, valid change shows whether a refused
        // Apply writes part of the page.
        Press(&page, Page::ID_SHOW_BOX);
        Type(&page, Page::ID_TIMEOUT, QString::fromLatin1(c.typed));
        const int before = int(boxes.Shown().size());
        // Queued before the press, because the box is modal and takes its answer while Apply is
        // still running.
        boxes.AnswerNextBox(IDOK);
        Press(&page, Page::ID_APPLY);
        if (c.accepted) {
            EXPECT_EQ(Stored(u"_Setup_Email_Network_TimeOut"_qs), QString::fromLatin1(c.typed));
            EXPECT_EQ(Stored(u"_Setup_Email_BOX_notify_show"_qs), u"<none>"_qs);
            EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
            continue;
        }
        // An ASSERT, because the lines below take the last entry of the list and need one to be
        // there.
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_TRUE(boxes.Shown().last().contains(u"Please enter an integer between 10 and 10000."_qs))
            << boxes.Shown().last().toStdString();
        EXPECT_EQ(Stored(u"_Setup_Email_Network_TimeOut"_qs), u"30"_qs);
        // The valid change is held back along with the refused number, so the page checks the
        // time-out before it writes this switch.
        EXPECT_EQ(Stored(u"_Setup_Email_BOX_notify_show"_qs), u"1"_qs);
        // The page still holds unsaved changes after the refusal, so the user can correct the
        // number and press Apply again.
        EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    }
}

TEST_F(MailPages, AColumnChosenInTheMenuIsStoredAtOnceAndApplyStaysAsItWas)
{
    using Page = CSetupEmailNetwork;
    // Without stored values the columns start from their defaults, whatever an earlier test chose.
    Remove({"EmailCol_1", "EmailCol_2", "EmailCol_3", "EmailCol_4", "EmailCol_5", "EmailCol_6", "EmailCol_7",
            "EmailCol_8", "EmailCol_9"});
    // Lowers the flag first, so that the check after the menu choice reports this choice and not
    // an earlier reload.
    ClearAccountListReloaded();
    Page page;
    page.show();
    // The column's default is read and not assumed; the test then expects the opposite. Columns
    // count from 0 here and from 1 in the store, so column 2 is EmailCol_3.
    const bool shownBefore = IsEmailColumnShown(2);
    ChooseFromNextMenu(Page::FIRST_COLUMN_COMMAND + 2);
    Press(&page, Page::ID_COLUMNS);
    EXPECT_EQ(IsEmailColumnShown(2), !shownBefore);
    EXPECT_EQ(Stored(u"EmailCol_3"_qs), shownBefore ? u"0"_qs : u"1"_qs);
    EXPECT_TRUE(AccountListWasReloaded());
    // The column choice is written by the menu itself and is no pending change of the page.
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));

    // With a change waiting, the column choice leaves Apply enabled; the reset item resets.
    Press(&page, Page::ID_RESTORE_WINDOW);
    ChooseFromNextMenu(Page::FIRST_COLUMN_COMMAND + EMAIL_COLUMNS_RESET);
    Press(&page, Page::ID_COLUMNS);
    // The reset deletes the stored choice instead of writing the default, so a missing value
    // stands for "as by default".
    EXPECT_EQ(Stored(u"EmailCol_3"_qs), u"<none>"_qs);
    EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));

    // The menu is built directly for the picture, with no loop to leave. The pointer is declared
    // after the page and so deletes the menu before the page, its parent, goes.
    std::unique_ptr<QMenu> menu(BuildEmailColumnsMenu(&page, Page::FIRST_COLUMN_COMMAND));
    menu->adjustSize();
    DialogTest::SaveScreenshot(menu.get(), u"settings_mail_columns_menu"_qs);
}

TEST_F(MailPages, NetworkValuesAreReadByTheMailCheckAndTheSmtpSession)
{
    using Page = CSetupEmailNetwork;
    SettingsTest::SaveAccounts({u"Home"_qs});
    // The page accepts 10 seconds, but the code that uses the value waits at least 15, so 10 and
    // 15 both give 15000 ms. From there on the typed seconds count: 16 gives 16000 ms and 10000
    // gives 10000000 ms.
    struct Case {
        const char* timeout;
        int expectedMs;
    } const timeouts[] = {{"10", 15000}, {"15", 15000}, {"16", 16000}, {"10000", 10000000}};
    for (const auto& [timeout, expectedMs] : timeouts) {
        Page page;
        page.show();
        Type(&page, Page::ID_TIMEOUT, QString::fromLatin1(timeout));
        Press(&page, Page::ID_APPLY);
        EXPECT_EQ(GetNetworkTimeoutMs(), expectedMs) << timeout;
        // The SMTP session reports whole seconds, hence the division; it has to follow the same
        // lower limit as the mail check.
        EXPECT_EQ(SmtpSession().TimeoutSeconds(), expectedMs / 1000) << timeout;
    }

    PageHost host;
    // The host is a local object, registered by pointer; it is taken out again at the end of the
    // test, before it goes out of scope.
    SetMailCheckHost(&host);
    EMAILDATA& data = TheEmailData();
    {
        // The lists are shared data, so they are changed under their lock. The block gives the
        // lock back before the notification code runs.
        std::lock_guard lock(data.Lock());
        data.lists[0].clear();
        MAILDETAILS unread;
        unread.sSubject = u"Hello"_qs;
        data.lists[0].push_back(unread);
    }
    // Type 0 is what the page stores for "no reader", so new mail neither starts a program nor
    // asks about one, and the boxes counted below come from the notification alone.
    Store(u"_Setup_Email_Sounds_ReaderType"_qs, u"0"_qs);
    // expectedAutoClose has three meanings: null for no box, an empty text for a box without
    // auto-close, and otherwise the seconds the box must carry. The first row types 3 and expects
    // 5, the lower limit that Apply stores.
    struct Notification {
        bool showBox;
        bool autoClose;
        const char* closeTime;
        bool tray;
        bool balloon;
        bool restore;
        const char* expectedAutoClose; // null: no box
    } const notifications[] = {{true, true, "3", false, true, false, "5"},
                               {true, false, "40", true, false, true, ""},
                               {false, true, "40", true, true, true, nullptr}};
    // The main window, told to come up on new mail.
    int restores = 0;
    // Stands in for the main window: its handle goes to NotifyNewMail, and it counts the messages
    // that tell it to come up.
    WindowHandle mainWindow([&restores](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_MAIL_ICON_NOTIFY && wParam == 513)
            ++restores;
        return LRESULT(0);
    });
    for (const Notification& n : notifications) {
        SCOPED_TRACE(n.closeTime);
        {
            Page page;
            page.show();
            // The same order as in the Apply test: auto-close can be ticked just while the box
            // switch is on, so the switch gets its final value afterwards.
            SetChecked(&page, Page::ID_SHOW_BOX, true);
            SetChecked(&page, Page::ID_AUTO_CLOSE, n.autoClose);
            Type(&page, Page::ID_AUTO_CLOSE_TIME, QString::fromLatin1(n.closeTime));
            SetChecked(&page, Page::ID_SHOW_BOX, n.showBox);
            SetChecked(&page, Page::ID_TRAY_ICON, n.tray);
            SetChecked(&page, Page::ID_BALLOON, n.balloon);
            SetChecked(&page, Page::ID_RESTORE_WINDOW, n.restore);
            Press(&page, Page::ID_APPLY);
        }
        // A fresh presenter for each row, so its record holds this notification's boxes and
        // nothing from the settings page.
        ScriptedDialogPresenter shown;
        DialogService::SetPresenter(&shown);
        // The counters and the balloon queue outlive a row and are emptied here; otherwise the
        // icon or balloon of the row before would be counted again.
        host.icons = 0;
        restores = 0;
        ClearBalloonQueue();
        if (n.expectedAutoClose)
            shown.AnswerNextBox(IDOK);
        NotifyNewMail(mainWindow.Handle(), 0);
        // Put back before the checks, so that the service does not keep a pointer to the local
        // presenter when an ASSERT leaves the test early.
        DialogService::SetPresenter(&boxes);
        // Delivers posted messages before the counts are read, so that a request to the main
        // window that is still queued is not missed.
        SettingsTest::RunPosted();
        EXPECT_EQ(host.icons, n.tray ? 1 : 0);
        EXPECT_EQ(TakeQueuedBalloon() != nullptr, n.balloon);
        EXPECT_EQ(restores, n.restore ? 1 : 0);
        // Just the entries that start with "box|" are message boxes; other entries of the record
        // are left out of the count.
        QStringList boxesShown;
        for (const QString& line : shown.Shown())
            if (line.startsWith(u"box|"))
                boxesShown << line;
        if (!n.expectedAutoClose) {
            EXPECT_TRUE(boxesShown.isEmpty());
            continue;
        }
        ASSERT_EQ(boxesShown.size(), 1);
        const QString autoClose = QStringLiteral("|autoclose=%1").arg(QString::fromLatin1(n.expectedAutoClose));
        // With an empty expected text the search is for "|autoclose=" itself, and it must not be
        // found; with "5" the box must carry "|autoclose=5".
        EXPECT_EQ(boxesShown[0].contains(autoClose), *n.expectedAutoClose != 0) << boxesShown[0].toStdString();
    }

    // Errors of checks: shown in the background unless switched off, in the foreground
    // only when switched on.
    struct Errors {
        bool foreground;
        bool background;
        bool pageVisible;
        bool shown;
    } const errors[] = {{true, false, true, true},  {false, true, true, false}, {false, true, false, true},
                        {true, false, false, false}};
    for (const Errors& e : errors) {
        {
            Page page;
            page.show();
            SetChecked(&page, Page::ID_FOREGROUND_ERRORS, e.foreground);
            SetChecked(&page, Page::ID_BACKGROUND_ERRORS, e.background);
            Press(&page, Page::ID_APPLY);
        }
        host.pageVisible = e.pageVisible;
        ScriptedDialogPresenter shown;
        DialogService::SetPresenter(&shown);
        // An answer is queued just where a box is due, so none is left over in the other rows.
        if (e.shown)
            shown.AnswerNextBox(IDOK);
        ShowNetworkError(u"Server down"_qs, 0, false, true);
        DialogService::SetPresenter(&boxes);
        EXPECT_EQ(shown.Shown().size(), e.shown ? 1 : 0) << e.foreground << e.background << e.pageVisible;
    }
    // Both the host pointer and the mail list outlive this test, so they are reset here; the lock
    // protects the list as it did when it was filled.
    SetMailCheckHost(nullptr);
    std::lock_guard lock(data.Lock());
    data.lists[0].clear();
}

// ---- reading and sending page -----------------------------------------------------------

namespace {
// The values behind the reading page. The fixture deletes them before each test, so the page
// starts from its defaults unless a test stores something.
const char* const kReadingValues[] = {"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_READ",
                                      "_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND",
                                      "Dont_ACTIVATE_URLs",
                                      "Block_scripts",
                                      "Block_hotlinked_images",
                                      "_Email_SEND_keep_cop",
                                      "_Email_add_str_to_messages",
                                      "_Email_add_str_to_messages_str",
                                      "_Setup_Email_Sounds_ReaderType",
                                      "_Setup_Email_Sounds_readerPath",
                                      "_Setup_Email_Sounds_readerParam"};

// Folder of the user's desktop entries. Like the path of mimeapps.list below, it follows the XDG
// settings, which keeps both inside the test's home.
QString Applications()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString MimeAppsList()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// Creates missing folders and replaces an existing file completely, so a test can rely on the file
// holding just the given bytes.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file reads as empty, which lets a test poll for a file that another process has yet to
// write.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the desktop's own tool and waits up to 15 seconds for it. The output is trimmed, so a query
// gives the bare name of the entry and a command that prints nothing gives an empty text.
QString XdgMime(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), arguments);
    EXPECT_TRUE(process.waitForFinished(15000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString DefaultHandler()
{
    return XdgMime({QStringLiteral("query"), QStringLiteral("default"), kMailto});
}

bool HasBackup()
{
    QString value;
    return ReadRegString(u"CV_BACKUP", value, kCommandKey, HKEY_CURRENT_USER);
}

// A desktop entry of another mail program that handles mailto links.
void InstallOtherMailer(const QString& id, const QString& exec)
{
    // The id becomes the file name and is also the name that a query for the default handler
    // returns. The MimeType line is what declares the program as a handler for mailto links.
    WriteFile(Applications() + u'/' + id, QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=%1\n"
                                                         "MimeType=x-scheme-handler/mailto;\n")
                                              .arg(exec)
                                              .toUtf8());
}

// Fixture for the reading page: gives each test a desktop where othermail.desktop handles mailto
// links, no stored page values and no backup of a former handler.
class ReadingPage : public MailPages {
protected:
    void SetUp() override
    {
        // The base prepares the store and the message boxes first; the values written below need
        // that store.
        MailPages::SetUp();
        for (const char* name : kReadingValues)
            Remove({name});
        // Another mail program owns mailto links, and the list holds an unrelated default.
        QDir(Applications()).removeRecursively();
        InstallOtherMailer(u"othermail.desktop"_qs, u"/usr/bin/true --compose %u"_qs);
        WriteFile(MimeAppsList(), "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/mailto=othermail.desktop\n");
        CRegistryKey key;
        // An if and not an ASSERT: when the key cannot be opened there is no backup to remove, and
        // the test can go on.
        if (key.Open(HKEY_CURRENT_USER, kCommandKey, KEY_ALL_ACCESS))
            key.DeleteValue(u"CV_BACKUP");
        // The handler's command is built from this folder: with the test's home as root it becomes
        // root/install/Launch %u.
        Store(u"PATH"_qs, QString::fromStdString(TestHome::Root()) + u"/install"_qs);
        // The 0 serves as a marker in the handler tests: turning the handler on deletes the value,
        // turning it off writes 1, and a 0 that is still there shows that Apply left the handler
        // alone.
        Store(u"_Setup_Email_dont_check_for_cv_def_sender"_qs, u"0"_qs);
    }

    // Opens the page, sets the handler box and applies (touching the subject switch so that
    // Apply is enabled whatever the box showed).
    void ApplyHandler(bool on)
    {
        using Page = CSetupEmailReading;
        // If the page already shows the wanted state, the handler box is not pressed, so Apply
        // runs without a change of handler; the test that turns it on twice depends on this.
        Page page;
        page.show();
        SetChecked(&page, Page::ID_MAILTO_HANDLER, on);
        Press(&page, Page::ID_ADD_TO_SUBJECT);
        Press(&page, Page::ID_APPLY);
        EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
    }
    // Builds a new page each time, so the answer comes from the desktop's present state and not
    // from a page opened earlier.
    static bool PageShowsHandler()
    {
        CSetupEmailReading page;
        page.show();
        return Checked(&page, CSetupEmailReading::ID_MAILTO_HANDLER);
    }
};
} // namespace

TEST_F(ReadingPage, AFreshProfileShowsTheDefaultsAndTheFirstApplyKeepsBlocking)
{
    using Page = CSetupEmailReading;
    Page page;
    page.resize(640, 620);
    page.show();
    // The expected defaults: own reader and composer, clickable links, both kinds of blocking and
    // kept copies are on, and no external reader is chosen.
    for (int id : {Page::ID_OWN_READER, Page::ID_OWN_COMPOSER, Page::ID_CLICKABLE_LINKS, Page::ID_BLOCK_SCRIPTS,
                   Page::ID_BLOCK_IMAGES, Page::ID_KEEP_SENT, Page::ID_NO_READER})
        EXPECT_TRUE(Checked(&page, id)) << id;
    for (int id : {Page::ID_MAILTO_HANDLER, Page::ID_ADD_TO_SUBJECT, Page::ID_ASK_READER, Page::ID_LAUNCH_READER})
        EXPECT_FALSE(Checked(&page, id)) << id;
    EXPECT_FALSE(Find(&page, Page::ID_SUBJECT_TEXT)->isEnabled());
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
    DialogTest::SaveScreenshot(&page, u"settings_mail_reading"_qs);
    // The wrapped text of a long box ticks it like the box itself.
    auto* composerText = Find(&page, Page::ID_OWN_COMPOSER)->parentWidget()->findChild<QLabel*>();
    // The label is looked up through the parent that it shares with the box, and it must exist
    // before the mouse clicks go to it.
    ASSERT_NE(composerText, nullptr);
    QTest::mouseClick(composerText, Qt::LeftButton);
    SettingsTest::RunPosted();
    EXPECT_FALSE(Checked(&page, Page::ID_OWN_COMPOSER));
    EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    // The second click ticks the box again, so the composer switch is back at its default when
    // Apply is pressed.
    QTest::mouseClick(composerText, Qt::LeftButton);
    SettingsTest::RunPosted();
    // One real change is needed to enable Apply; the checks below then also cover values that the
    // user never touched.
    Press(&page, Page::ID_KEEP_SENT);
    Press(&page, Page::ID_APPLY);
    // Nothing was stored for blocking before, so the 1 shows that Apply writes the defaults on
    // display. The first Apply therefore does not turn blocking off.
    EXPECT_EQ(Stored(u"Block_scripts"_qs), u"1"_qs);
    EXPECT_EQ(Stored(u"Block_hotlinked_images"_qs), u"1"_qs);
    EXPECT_EQ(Stored(u"_Email_SEND_keep_cop"_qs), u"0"_qs);
    EXPECT_EQ(Stored(u"_Setup_Email_Sounds_ReaderType"_qs), u"0"_qs);
    // Leaving the handler box as it was gives nothing away.
    EXPECT_EQ(DefaultHandler(), u"othermail.desktop"_qs);
}

TEST_F(ReadingPage, ApplyWritesEachValueAndTheReaderSwitchKeepsTheLinkBox)
{
    using Page = CSetupEmailReading;
    // Each row pairs a radio button with the type that it stores: no reader is 0, asking is 1 and
    // launching is 2. The type also goes into the typed texts, so a value left over from another
    // row would be noticed.
    struct Case {
        bool ownReader;
        bool ownComposer;
        bool links;
        bool scripts;
        bool images;
        bool keep;
        bool addSubject;
        int readerRadio;
        const char* readerType;
    } const cases[] = {
        {false, true, false, false, true, false, true, Page::ID_LAUNCH_READER, "2"},
        {true, false, true, true, false, true, false, Page::ID_ASK_READER, "1"},
        {false, false, true, false, false, false, true, Page::ID_NO_READER, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readerType);
        {
            Page page;
            page.show();
            // The link box is disabled while the own reader is off, so the reader goes on first,
            // then the link box is set, and the row's own reader value comes last.
            SetChecked(&page, Page::ID_OWN_READER, true);
            SetChecked(&page, Page::ID_CLICKABLE_LINKS, c.links);
            SetChecked(&page, Page::ID_OWN_READER, c.ownReader);
            EXPECT_EQ(Find(&page, Page::ID_CLICKABLE_LINKS)->isEnabled(), c.ownReader);
            SetChecked(&page, Page::ID_OWN_COMPOSER, c.ownComposer);
            SetChecked(&page, Page::ID_BLOCK_SCRIPTS, c.scripts);
            SetChecked(&page, Page::ID_BLOCK_IMAGES, c.images);
            SetChecked(&page, Page::ID_KEEP_SENT, c.keep);
            SetChecked(&page, Page::ID_ADD_TO_SUBJECT, c.addSubject);
            EXPECT_EQ(Find(&page, Page::ID_SUBJECT_TEXT)->isEnabled(), c.addSubject);
            // The field is enabled just while the subject switch is on, so the second row types
            // nothing and leaves the text of the first row, "[2]", in place.
            if (c.addSubject)
                Type(&page, Page::ID_SUBJECT_TEXT, QStringLiteral("[%1]").arg(c.readerType));
            Press(&page, c.readerRadio);
            // The three buttons exclude one another, so one press has to clear the other two.
            for (int radio : {Page::ID_NO_READER, Page::ID_ASK_READER, Page::ID_LAUNCH_READER})
                EXPECT_EQ(Checked(&page, radio), radio == c.readerRadio) << radio;
            Type(&page, Page::ID_READER_PATH, QStringLiteral("/usr/bin/reader%1").arg(c.readerType));
            // The parameters come from their own dialog.
            DialogTest::WhileModal([&] { Find<QAbstractButton>(&page, Page::ID_PARAMETERS)->click(); return 0; },
                                   [&](QWidget* dialog) {
                                       // The handler runs while the parameter dialog is open
                                       // inside the click; accepting the dialog is what lets the
                                       // click return to the page.
                                       auto* edit = dialog->findChild<QLineEdit*>();
                                       ASSERT_NE(edit, nullptr);
                                       edit->setText(QStringLiteral("--new %1").arg(c.readerType));
                                       DialogTest::SaveScreenshot(dialog, u"settings_mail_reader_parameters"_qs);
                                       static_cast<QDialog*>(dialog)->accept();
                                   });
            Press(&page, Page::ID_APPLY);
            EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
        }
        const auto number = [](bool on) { return on ? u"1"_qs : u"0"_qs; };
        // Despite its name this value is 1 when the own reader is ticked, and the next one works
        // the same way for the composer. Dont_ACTIVATE_URLs, in contrast, is the opposite of its
        // box.
        EXPECT_EQ(Stored(u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_READ"_qs), number(c.ownReader));
        EXPECT_EQ(Stored(u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND"_qs), number(c.ownComposer));
        EXPECT_EQ(Stored(u"Dont_ACTIVATE_URLs"_qs), number(!c.links));
        EXPECT_EQ(Stored(u"Block_scripts"_qs), number(c.scripts));
        EXPECT_EQ(Stored(u"Block_hotlinked_images"_qs), number(c.images));
        EXPECT_EQ(Stored(u"_Email_SEND_keep_cop"_qs), number(c.keep));
        EXPECT_EQ(Stored(u"_Email_add_str_to_messages"_qs), number(c.addSubject));
        EXPECT_EQ(Stored(u"_Setup_Email_Sounds_ReaderType"_qs), QString::fromLatin1(c.readerType));
        EXPECT_EQ(Stored(u"_Setup_Email_Sounds_readerPath"_qs), QStringLiteral("/usr/bin/reader%1").arg(c.readerType));
        EXPECT_EQ(Stored(u"_Setup_Email_Sounds_readerParam"_qs), QStringLiteral("--new %1").arg(c.readerType));
        // Opened again, the page shows what it stored; the link box keeps its state while
        // the own reader is off.
        Page again;
        again.show();
        EXPECT_EQ(Checked(&again, Page::ID_CLICKABLE_LINKS), c.links);
        EXPECT_EQ(Find(&again, Page::ID_CLICKABLE_LINKS)->isEnabled(), c.ownReader);
        EXPECT_EQ(Checked(&again, c.readerRadio), true);
        EXPECT_FALSE(ApplyEnabled(&again, Page::ID_APPLY));
    }
    // The text comes from the last row, the second one to type a subject text after "[2]".
    EXPECT_EQ(Stored(u"_Email_add_str_to_messages_str"_qs), u"[0]"_qs);
}

TEST_F(ReadingPage, HandlerOnOnAgainAndOffGiveTheRoleBackOnlyFromUs)
{
    // The starting point has to hold, or the later check that the role goes back to the other
    // program would prove nothing.
    ASSERT_EQ(DefaultHandler(), u"othermail.desktop"_qs);
    EXPECT_FALSE(PageShowsHandler());

    ApplyHandler(true);
    EXPECT_EQ(DefaultHandler(), MailtoDesktopEntryName());
    EXPECT_TRUE(IsDefaultMailtoHandler());
    EXPECT_TRUE(PageShowsHandler());
    // The backup keeps the name of the entry that was the default before, which is what turning
    // off needs to restore it.
    EXPECT_EQ(GetRegString(u"CV_BACKUP", kCommandKey, HKEY_CURRENT_USER), u"othermail.desktop"_qs);
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"<none>"_qs);
    // The desktop's list gained our default and kept its other entries.
    const QByteArray list = ReadFile(MimeAppsList());
    // The list is edited and not replaced: entries for other types must survive the change of the
    // mailto line.
    EXPECT_TRUE(list.contains("text/plain=editor.desktop")) << list.constData();
    EXPECT_TRUE(list.contains("x-scheme-handler/mailto=" + MailtoDesktopEntryName().toUtf8())) << list.constData();
    const QByteArray entry = ReadFile(MailtoDesktopEntryPath());
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/mailto;")) << entry.constData();
    // The line break belongs to the searched text, so the Exec line has to end right after the
    // command.
    EXPECT_TRUE(entry.contains(("Exec=" + MailtoHandlerCommand() + u'\n').toUtf8())) << entry.constData();
    EXPECT_EQ(MailtoHandlerCommand(), QString::fromStdString(TestHome::Root()) + u"/install/Launch %u"_qs);

    // On again: nothing changes.
    Store(u"_Setup_Email_dont_check_for_cv_def_sender"_qs, u"0"_qs);
    ApplyHandler(true);
    // Taking the backup again would save our own entry as the former handler, and the way back to
    // the other program would be lost.
    EXPECT_EQ(GetRegString(u"CV_BACKUP", kCommandKey, HKEY_CURRENT_USER), u"othermail.desktop"_qs);
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"0"_qs);

    // Off with the backup: the other program has its role back.
    ApplyHandler(false);
    EXPECT_EQ(DefaultHandler(), u"othermail.desktop"_qs);
    EXPECT_FALSE(HasBackup());
    // Turning off stores 1 where turning on had left the value deleted.
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"1"_qs);
    EXPECT_TRUE(ReadFile(MimeAppsList()).contains("text/plain=editor.desktop"));

    // Off without a backup: the default stays ours.
    ApplyHandler(true);
    ASSERT_TRUE(WriteRegString(u"CV_BACKUP", QString(), kCommandKey, HKEY_CURRENT_USER));
    // Resets the marker, so that the 1 expected below is known to come from this Apply and not
    // from the turning off before.
    Store(u"_Setup_Email_dont_check_for_cv_def_sender"_qs, u"0"_qs);
    ApplyHandler(false);
    EXPECT_EQ(DefaultHandler(), MailtoDesktopEntryName());
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"1"_qs);
}

TEST_F(ReadingPage, TurningTheHandlerOffLeavesAProgramThatTookOverSince)
{
    ApplyHandler(true);
    // With a backup present, turning off has something it could restore; the test shows that it
    // does not do so over a newer default.
    ASSERT_TRUE(HasBackup());
    InstallOtherMailer(u"newmail.desktop"_qs, u"/usr/bin/env newmail %u"_qs);
    // Lets the user's desktop choose another handler behind the page's back. Setting a default
    // prints nothing, so any output counts as a failure.
    ASSERT_EQ(XdgMime({u"default"_qs, u"newmail.desktop"_qs, kMailto}), QString());
    EXPECT_FALSE(PageShowsHandler());
    // The page shows the box unticked; ticking it on and off again applies "off".
    {
        CSetupEmailReading page;
        page.show();
        // Two presses leave the box as it was shown but count as touching it, unlike in the fresh
        // profile test, where the untouched box changes nothing. The keep-sent switch supplies a
        // real difference, which enables Apply.
        Press(&page, CSetupEmailReading::ID_MAILTO_HANDLER);
        Press(&page, CSetupEmailReading::ID_MAILTO_HANDLER);
        Press(&page, CSetupEmailReading::ID_KEEP_SENT);
        Press(&page, CSetupEmailReading::ID_APPLY);
    }
    // Neither our entry nor the older othermail.desktop from the backup takes the place of the
    // program that the user chose later.
    EXPECT_EQ(DefaultHandler(), u"newmail.desktop"_qs);
    // Turning on had deleted this value, so the 1 shows that "off" was carried out although the
    // default did not change.
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"1"_qs);
}

TEST_F(ReadingPage, AnEntryThatIsNotExactlyOursCountsForeignAndIsRewrittenWhenTurnedOn)
{
    // Each spoil changes or removes our entry file while the desktop's list still names it as the
    // default, so the name alone must not be enough. The damaged bytes are given with their length
    // of 14 because they begin with a zero byte.
    struct Case {
        const char* what;
        std::function<void()> spoil;
    } const cases[] = {
        {"command differing in case",
         [] {
             QByteArray entry = ReadFile(MailtoDesktopEntryPath());
             // The changed case of one letter is enough: the command is compared exactly, as suits
             // a file system that tells case apart.
             entry.replace("/Launch %u", "/launch %u");
             WriteFile(MailtoDesktopEntryPath(), entry);
         }},
        {"foreign entry under our name",
         [] {
             WriteFile(MailtoDesktopEntryPath(),
                       "[Desktop Entry]\nType=Application\nName=Thief\nExec=/usr/bin/thief %u\nMimeType=x-scheme-handler/mailto;\n");
         }},
        {"missing entry", [] { QFile::remove(MailtoDesktopEntryPath()); }},
        {"damaged entry", [] { WriteFile(MailtoDesktopEntryPath(), QByteArray("\x00\x01garbage\nExec", 14)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings our entry back to a good state for each row. After the first row the handler is
        // already on, and this call then makes no change to it.
        ApplyHandler(true);
        ASSERT_TRUE(IsDefaultMailtoHandler());
        c.spoil();
        EXPECT_FALSE(IsDefaultMailtoHandler());
        EXPECT_FALSE(PageShowsHandler());
        // The page shows the box unticked after the damage, so this is a real turning on and the
        // entry is written anew.
        ApplyHandler(true);
        EXPECT_TRUE(IsDefaultMailtoHandler());
        EXPECT_TRUE(PageShowsHandler());
        // Our own entry is no handler to give the role back to.
        EXPECT_EQ(GetRegString(u"CV_BACKUP", kCommandKey, HKEY_CURRENT_USER), u"othermail.desktop"_qs);
    }
}

TEST_F(ReadingPage, WithoutADesktopListTurningOnWritesOne)
{
    // The other program's entry file stays in place, but no list names it as the default any more.
    QFile::remove(MimeAppsList());
    ApplyHandler(true);
    EXPECT_TRUE(IsDefaultMailtoHandler());
    // The file was removed above, so finding our line means that turning on created it.
    EXPECT_TRUE(ReadFile(MimeAppsList()).contains("x-scheme-handler/mailto=" + MailtoDesktopEntryName().toUtf8()));
    // No former default was named, so turning off leaves ours.
    ApplyHandler(false);
    EXPECT_EQ(Stored(u"_Setup_Email_dont_check_for_cv_def_sender"_qs), u"1"_qs);
}

TEST_F(ReadingPage, ADamagedDesktopListKeepsItsOtherEntries)
{
    // Two lines do not fit the format: one stands before the first group and one has no key. The
    // mailto line after the second shows whether reading goes on past it.
    WriteFile(MimeAppsList(), "this line belongs to no group\n[Default Applications]\ntext/plain=editor.desktop\n"
                              "=no key\nx-scheme-handler/mailto=othermail.desktop\n[Added Associations]\n"
                              "image/png=viewer.desktop;\n");
    ApplyHandler(true);
    EXPECT_TRUE(IsDefaultMailtoHandler());
    ApplyHandler(false);
    // Taking the role and giving it back both work on this list, so the former default was read
    // correctly in spite of the odd lines.
    EXPECT_EQ(DefaultHandler(), u"othermail.desktop"_qs);
    const QByteArray list = ReadFile(MimeAppsList());
    // Covers an entry of the same group, an entry of a later group and the heading of that group.
    for (const char* kept : {"text/plain=editor.desktop", "image/png=viewer.desktop;", "[Added Associations]"})
        EXPECT_TRUE(list.contains(kept)) << kept << "\n" << list.constData();
    // The desktop's files of this test stay inside its own home.
    for (const QString& path : {MimeAppsList(), MailtoDesktopEntryPath()})
        EXPECT_TRUE(path.startsWith(QString::fromStdString(TestHome::Root()))) << path.toStdString();
}

TEST_F(ReadingPage, AutoTakesTheDesktopHandlersProgram)
{
    using Page = CSetupEmailReading;
    // A quoted program path is taken with its quotes and without its arguments. An unquoted
    // command is taken whole, arguments and %u included. Without a handler the field keeps what
    // was typed.
    struct Case {
        const char* exec; // null: no handler at all
        const char* field;
    } const cases[] = {{"\"/opt/other mail/bin/mailer\" --compose %u", "\"/opt/other mail/bin/mailer\""},
                       {"/usr/bin/plainmail -c %u", "/usr/bin/plainmail -c %u"},
                       {nullptr, "unchanged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec ? c.exec : "none");
        QFile::remove(MailtoDesktopEntryPath());
        if (c.exec) {
            InstallOtherMailer(u"othermail.desktop"_qs, QString::fromUtf8(c.exec));
        } else {
            // Both steps are needed: the list must no longer name a mailto default, and no entry
            // that declares the type may be left to be found. This row comes last because it takes
            // away what the others use.
            WriteFile(MimeAppsList(), "[Default Applications]\ntext/plain=editor.desktop\n");
            QFile::remove(Applications() + u"/othermail.desktop"_qs);
        }
        Page page;
        page.show();
        // A known text in the field shows whether the button replaced it or left it alone.
        Type(&page, Page::ID_READER_PATH, u"unchanged"_qs);
        const int before = int(boxes.Shown().size());
        if (!c.exec)
            boxes.AnswerNextBox(IDOK);
        Press(&page, Page::ID_AUTO);
        EXPECT_EQ(Find<QLineEdit>(&page, Page::ID_READER_PATH)->text(), QString::fromUtf8(c.field));
        // An ASSERT, because the next check takes the last entry of the list. With a handler no
        // box may come up at all.
        ASSERT_EQ(boxes.Shown().size(), before + (c.exec ? 0 : 1));
        if (!c.exec) {
            EXPECT_TRUE(boxes.Shown().last().startsWith(u"box|WARNING|Failed to autodetect.\nEnter path by yourself."_qs))
                << boxes.Shown().last().toStdString();
        }
    }
}

TEST_F(ReadingPage, TestStartsTheReaderWithItsParametersWithoutAShellAndAsksWhenPrompting)
{
    using Page = CSetupEmailReading;
    // A reader that notes its arguments, in a folder with a blank in its name.
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/my reader"_qs;
    const QString noted = folder + u"/arguments.txt"_qs;
    // The script writes one argument per line into a file beside itself, so the way the parameters
    // were split can be read back.
    WriteFile(folder + u"/reader"_qs, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n");
    ASSERT_TRUE(QFile::setPermissions(folder + u"/reader"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The button starts the reader even when no reader is chosen for new mail; just the asking
    // choice puts a question first, and No then keeps the program from starting.
    struct Case {
        int radio;
        int answer; // 0: no question
        bool started;
    } const cases[] = {{Page::ID_LAUNCH_READER, 0, true},
                       {Page::ID_NO_READER, 0, true},
                       {Page::ID_ASK_READER, IDNO, false},
                       {Page::ID_ASK_READER, IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        // A file left by the row before would look like a start of this one.
        QFile::remove(noted);
        // The quotes hold two words together, and $HOME;ls has to arrive as plain text. A shell
        // would expand the variable and run ls as a second command.
        Store(u"_Setup_Email_Sounds_readerParam"_qs, u"--open \"new mail\" $HOME;ls"_qs);
        Page page;
        page.show();
        Press(&page, c.radio);
        // The path is typed with quotes because it contains a blank.
        Type(&page, Page::ID_READER_PATH, u"\""_qs + folder + u"/reader\""_qs);
        const int before = int(boxes.Shown().size());
        if (c.answer)
            boxes.AnswerNextBox(c.answer);
        Press(&page, Page::ID_TEST);
        EXPECT_EQ(boxes.Shown().size(), before + (c.answer ? 1 : 0));
        if (!c.started) {
            // The reader runs as a process of its own, so a start that should not happen gets 300
            // ms to show before its file is looked for.
            QTest::qWait(300);
            EXPECT_FALSE(QFile::exists(noted));
            continue;
        }
        // Waits for the end of the last argument and not just for the file, which exists before
        // the script has finished writing.
        ASSERT_TRUE(RunEventsUntil([&] { return ReadFile(noted).endsWith("ls\n"); }, 10000));
        // Three arguments arrive: --open, then new mail without its quotes, then $HOME;ls
        // unchanged.
        EXPECT_EQ(ReadFile(noted), QByteArray("--open\nnew mail\n$HOME;ls\n"));
    }
}

TEST_F(ReadingPage, NewMailStartsOrOffersTheReaderAsThePageSays)
{
    using Page = CSetupEmailReading;
    SettingsTest::SaveAccounts({u"Home"_qs});
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/new mail reader"_qs;
    const QString noted = folder + u"/arguments.txt"_qs;
    WriteFile(folder + u"/reader"_qs, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n");
    ASSERT_TRUE(QFile::setPermissions(folder + u"/reader"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* name : {"_Setup_Email_BOX_notify_show"})
        Remove({name});
    // With the balloon switched off here and the notification box removed above, what is left to
    // observe is the reader.
    Store(u"_Setup_Email_DONOT_ShowNewMailBalloon"_qs, u"1"_qs);
    EMAILDATA& data = TheEmailData();
    {
        std::lock_guard lock(data.Lock());
        // One message in list 0 gives the notification something to announce.
        data.lists[0].assign(1, MAILDETAILS());
    }
    // Unlike the Test button, new mail starts nothing when no reader is chosen; launching and
    // asking behave as they do there.
    struct Case {
        int radio;
        int answer; // 0: no question
        bool started;
    } const cases[] = {{Page::ID_LAUNCH_READER, 0, true},
                       {Page::ID_ASK_READER, IDNO, false},
                       {Page::ID_ASK_READER, IDYES, true},
                       {Page::ID_NO_READER, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        {
            Page page;
            page.show();
            Press(&page, c.radio);
            // Here the path is typed without quotes although it contains a blank, so both
            // spellings must start the program.
            Type(&page, Page::ID_READER_PATH, folder + u"/reader"_qs);
            DialogTest::WhileModal([&] { Find<QAbstractButton>(&page, Page::ID_PARAMETERS)->click(); return 0; },
                                   [](QWidget* dialog) {
                                       dialog->findChild<QLineEdit*>()->setText(u"--inbox \"my mail\""_qs);
                                       static_cast<QDialog*>(dialog)->accept();
                                   });
            // Flips from row to row to give Apply a real change; the two asking rows would
            // otherwise show the same values as those stored.
            Press(&page, Page::ID_KEEP_SENT);
            Press(&page, Page::ID_APPLY);
        }
        QFile::remove(noted);
        ScriptedDialogPresenter shown;
        // Installed after the page is gone, so the record holds what the notification shows and
        // nothing else.
        DialogService::SetPresenter(&shown);
        if (c.answer)
            shown.AnswerNextBox(c.answer);
        NotifyNewMail(0, 0);
        DialogService::SetPresenter(&boxes);
        // Just the reader's question is counted, so other entries of the record do not matter.
        QStringList questions;
        for (const QString& line : shown.Shown())
            if (line.contains(u"Launch your e-mail reader ?"_qs))
                questions << line;
        EXPECT_EQ(questions.size(), c.answer ? 1 : 0);
        if (!c.started) {
            QTest::qWait(300);
            EXPECT_FALSE(QFile::exists(noted));
            continue;
        }
        ASSERT_TRUE(RunEventsUntil([&] { return ReadFile(noted).endsWith("mail\n"); }, 10000));
        EXPECT_EQ(ReadFile(noted), QByteArray("--inbox\nmy mail\n"));
    }
    // The list is shared by the whole program, so the message is removed again for the tests that
    // follow.
    std::lock_guard lock(data.Lock());
    data.lists[0].clear();
}
