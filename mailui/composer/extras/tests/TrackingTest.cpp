/*
 * Runs message tracking through its menu, its two dialogs and the calls into the online library.
 * The choices live in registry values, so a typical test stores a starting state, opens the real
 * menu or dialog, acts on it while it is up, then compares the widgets, the returned mode and the
 * stored values. The fixture clears those values and sets up two accounts, one device and a
 * forwarding address, which are the addresses offered for notification. Menu and dialog keep their
 * choices under separate names, so neither changes the other's tag or notification settings.
 */
#include "ExtrasTestSetup.h"

#include "foundation/BCMenu.h"
#include "foundation/CAutoSizeCheckBox.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/MobileDevice.h"
#include "mailui/composer/extras/CEmailTrackDlg.h"
#include "mailui/composer/extras/CEmailTrackTypeDlg.h"
#include "mailui/composer/extras/OnlineBridge.h"
#include "mailui/composer/extras/TrackingMenu.h"
#include "mailui/composer/extras/TrackingValues.h"
#include "platform/ComRuntime.h"
#include "platform/DataProtection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {
// Deleted before each test so that it starts from the defaults. The first four belong to the menu
// and the next four are their counterparts in the dialog; a choice left by one test would be the
// starting state of the next.
const char* const kTrackingValues[] = {
    "Track_mail_sel", "CVO_enable_extra_notify2", "CVO_extra_notify_by_tray_icon2", "CVO_last_selected_email_to_notify2",
    "Track_mail_ask_sel", "CVO_enable_extra_notify", "CVO_extra_notify_type", "CVO_last_selected_email_to_notify",
    "CVO_Track_separate_type", "CVO_outlook_enabled", "CVO_outlook_integrated", "_FORWARD_TO_MOBILE_to"};

// Gives each test the same four notification addresses, in the order ann, bob, phone, pager, which
// the expected menu text and the address counts below rely on.
class Tracking : public ExtrasTest {
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
        for (const char* name : kTrackingValues)
            key.DeleteValue(Wide(QString::fromLatin1(name)));
        // The library is missing unless a test puts it there.
        SetMain(QStringLiteral("PATH"), QString::fromStdString(TestHome::Root()) + QStringLiteral("/no-online"));
        // Two accounts, one extra device and the forwarding address.
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
        const char* const addresses[] = {"ann@example.org", "bob@example.org"};
        for (int account = 0; account < 2; ++account) {
            EmailAccountSettings settings;
            settings.sEmail = QString::fromLatin1(addresses[account]);
            settings.sLogin = settings.sEmail.section(u'@', 0, 0);
            settings.sPOP3server = QStringLiteral("pop.example.org");
            settings.iCoIleSekund = 60;
            ASSERT_TRUE(settings.SaveAccountSettings(account));
        }
        // The accounts were written to the registry; the list in memory knows them after this
        // reload.
        ASSERT_EQ(TheAccountList().Reload(), 2);
        // Replaces the whole device list, so devices do not pile up from test to test.
        MobileDevices() = {{QStringLiteral("Phone"), QStringLiteral("phone@sms.example.org"), 0}};
        SetMain(QStringLiteral("_FORWARD_TO_MOBILE_to"), QStringLiteral("pager@example.org"));
    }

    // Looks a control up by its object name, which in these dialogs is the numeric control id as
    // text. A missing id is recorded as a failure and gives null.
    template <typename Control>
    static Control* Find(QWidget* dialog, const char* id)
    {
        auto* control = dialog->findChild<Control*>(QLatin1String(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Sends a real mouse click instead of setting the state, so the dialog's own handlers run and
    // a disabled control does not react.
    static void Click(QWidget* dialog, const char* id)
    {
        QTest::mouseClick(Find<QAbstractButton>(dialog, id), Qt::LeftButton);
    }
    // The menu's items by text, with their state, while it is up.
    static QString Describe(QMenu* menu)
    {
        // The check mark is written before the grey mark, so a checked but disabled item reads
        // "text [x] (grey)". Separators are left out.
        QString text;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            text += action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString()) +
                    (action->isEnabled() ? QString() : QStringLiteral(" (grey)")) + u'\n';
            // The items of a submenu follow directly after the line of their parent, without
            // indentation.
            if (action->menu())
                text += Describe(action->menu());
        }
        return text;
    }
};
} // namespace

TEST_F(Tracking, StoredModeOutOfRangeCountsAsNoTags)
{
    // The missing value has to come first: it relies on the deletion in SetUp, and the later rows
    // overwrite the value without deleting it. Text that is no number and numbers on either side
    // of the range end up as no tags.
    struct Case {
        const char* stored;
        int mode;
    } const cases[] = {{nullptr, TRACK_NONE}, {"-2", TRACK_ASK}, {"0", TRACK_FOOTER}, {"1", TRACK_HIDDEN},
                       {"2", TRACK_NONE},     {"-3", TRACK_NONE}, {"abc", TRACK_NONE}};
    for (const Case& c : cases) {
        if (c.stored)
            SetMain(QStringLiteral("Track_mail_sel"), QString::fromLatin1(c.stored));
        EXPECT_EQ(ReadTrackMode(), c.mode) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(Tracking, MenuChoicesSetTheModeAndTheNotification)
{
    // The rows form one sequence: the mode and the stored values left by a row are where the next
    // one starts. A row checks one value at most, so command 111 stands twice, once for the
    // address it stores and once for the tray icon it switches off.
    struct Case {
        UINT command;
        int modeAfter;
        const char* value;
        const char* stored;
    } const cases[] = {
        {TrackingMenu::ID_NO_TAGS, TRACK_NONE, nullptr, nullptr},
        {TrackingMenu::ID_ASK, TRACK_ASK, nullptr, nullptr},
        {TrackingMenu::ID_FOOTER, TRACK_FOOTER, nullptr, nullptr},
        {TrackingMenu::ID_HIDDEN, TRACK_HIDDEN, nullptr, nullptr},
        {TrackingMenu::ID_NOTIFY, TRACK_HIDDEN, "CVO_enable_extra_notify2", "0"},
        {TrackingMenu::ID_NOTIFY, TRACK_HIDDEN, "CVO_enable_extra_notify2", "1"},
        {111, TRACK_HIDDEN, "CVO_last_selected_email_to_notify2", "bob@example.org"},
        {111, TRACK_HIDDEN, "CVO_extra_notify_by_tray_icon2", "0"},
        {TrackingMenu::ID_BY_TRAY, TRACK_HIDDEN, "CVO_extra_notify_by_tray_icon2", "1"},
        {200, TRACK_HIDDEN, "CVO_last_selected_email_to_notify2", "phone@sms.example.org"},
        {300, TRACK_HIDDEN, "CVO_last_selected_email_to_notify2", "pager@example.org"},
        // Nothing chosen: the mode stays and is written all the same.
        {0, TRACK_HIDDEN, nullptr, nullptr},
    };
    // Carried from row to row, so the notification commands after ID_HIDDEN also prove that they
    // leave the mode alone. The first ID_NOTIFY stores "0" because a missing value counts as on,
    // and the second switches it back to "1".
    int mode = TRACK_NONE;
    for (const Case& c : cases) {
        // A new menu for each command, so a choice has to reach the next row through the returned
        // mode or the registry, not through the menu object.
        TrackingMenu menu(mode);
        mode = menu.Apply(c.command, nullptr);
        EXPECT_EQ(mode, c.modeAfter) << c.command;
        EXPECT_EQ(Main(QStringLiteral("Track_mail_sel")), QString::number(c.modeAfter)) << c.command;
        if (c.value) {
            EXPECT_EQ(Main(QString::fromLatin1(c.value)), QString::fromLatin1(c.stored)) << c.command;
        }
    }
    // The tracked messages list and "More info" do nothing visible without the library.
    EXPECT_EQ(TrackingMenu(mode).Apply(TrackingMenu::ID_TRACKED_LIST, nullptr), TRACK_HIDDEN);
    // The missing library must not raise a message box either.
    EXPECT_TRUE(m_presenter->Shown().isEmpty());
}

TEST_F(Tracking, TheMenuShowsTheStandingChoicesAndADismissedMenuStillWritesTheMode)
{
    // Notification is off and the tray icon is not the chosen kind, so the check mark should fall
    // on the stored address, even though its item is disabled.
    SetMain(QStringLiteral("CVO_enable_extra_notify2"), QStringLiteral("0"));
    SetMain(QStringLiteral("CVO_extra_notify_by_tray_icon2"), QStringLiteral("0"));
    SetMain(QStringLiteral("CVO_last_selected_email_to_notify2"), QStringLiteral("phone@sms.example.org"));
    QWidget composer;
    QPushButton button(QStringLiteral("Message tracking"), &composer);
    composer.show();
    QString shown;
    // ShowTrackingMenu does not return while the menu is up, so the timer has to be set
    // beforehand; it fires inside the menu's event loop. The captured references stay valid
    // because the call below ends before they go out of scope.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Taken now, since the text has to show the check marks and grey items as the user sees
        // them, before the menu is dismissed.
        shown = Describe(menu);
        DialogTest::SaveScreenshot(menu, QStringLiteral("composer_tracking_menu"));
        // Closes the menu without a choice; without it the call below would keep waiting.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
    });
    EXPECT_EQ(ShowTrackingMenu(&button, TRACK_FOOTER), TRACK_FOOTER);
    // SetUp deleted this value, so the "0" of TRACK_FOOTER can only have been written by the
    // dismissed menu.
    EXPECT_EQ(Main(QStringLiteral("Track_mail_sel")), QStringLiteral("0"));
    // Notification off greys its items; the device's address is the checked one.
    EXPECT_EQ(shown.toStdString(), std::string("Ask each time I send message if CV should add tracking tags\n"
                                    "Add tracking tags to all outgoing messages so I will be able to check when "
                                    "recipient reads it: [x]\n"
                                    "Select type of tracking tag to insert in message: (grey)\n"
                                    "Place a FOOTER with clear information that message is being tracked  [x]\n"
                                    "Place a HIDDEN tag so most of recipients will be not aware that message is "
                                    "tracked\n"
                                    "Enable extra notification of first read of this message:\n"
                                    "Show icon in system tray (grey)\n"
                                    "Send me an e-mail at: ann@example.org (grey)\n"
                                    "Send me an e-mail at: bob@example.org (grey)\n"
                                    "Send me an e-mail at: phone@sms.example.org [x] (grey)\n"
                                    "Send me an e-mail at: pager@example.org (grey)\n"
                                    "Do not add tracking tags - I'm not interested to know if or when message is "
                                    "read\n"
                                    "Show status of tracked messages!\n"
                                    "More info\n"));
}

TEST_F(Tracking, TheMenuChoiceIsTakenFromTheRealMenu)
{
    QWidget composer;
    QPushButton button(QStringLiteral("Message tracking"), &composer);
    composer.show();
    // Set before the menu opens, for the same reason as in the dismissal test.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The first item is the one that asks at each message. Return triggers the active item, so
        // it has to be made active first.
        menu->setActiveAction(menu->actions().first());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    EXPECT_EQ(ShowTrackingMenu(&button, TRACK_NONE), TRACK_ASK);
    EXPECT_EQ(Main(QStringLiteral("Track_mail_sel")), QStringLiteral("-2"));
}

TEST_F(Tracking, DialogEnablesItsControlsByTheChoices)
{
    // tag, receipt, notify, by e-mail -> enabled: notify, notify kinds, address, integrate.
    struct Case {
        // The tag is 0 or 1 for the two kinds of tag and 2 for none. Row three, for example, has
        // no receipt, so integration is off, while notification by e-mail enables both the kinds
        // and the address. In row four everything is stored as on, yet tag 2 disables it all.
        int tag;
        bool receipt, notify, byEmail;
        bool notifyOn, kindsOn, addressOn, integrateOn;
    } const cases[] = {
        {0, false, false, false, true, false, false, false}, {0, true, true, false, true, true, false, true},
        {1, false, true, true, true, true, true, false},     {2, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SetMain(QStringLiteral("Track_mail_ask_sel"), QString::number(c.tag));
        SetMain(QStringLiteral("CVO_outlook_enabled"), QString::number(c.receipt));
        SetMain(QStringLiteral("CVO_enable_extra_notify"), QString::number(c.notify));
        // "2" is the e-mail kind, the one that needs an address; "1" is the other kind.
        SetMain(QStringLiteral("CVO_extra_notify_type"), c.byEmail ? QStringLiteral("2") : QStringLiteral("1"));
        CEmailTrackDlg dialog(TRUE);
        // The second function runs while DoModal is waiting in the first, and it has to close the
        // dialog or DoModal does not return. WhileModal hands it the dialog on screen.
        DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            EXPECT_EQ(Find<QWidget>(shown, "1437")->isEnabled(), c.notifyOn) << c.tag;
            EXPECT_EQ(Find<QWidget>(shown, "1252")->isEnabled(), c.kindsOn) << c.tag;
            EXPECT_EQ(Find<QWidget>(shown, "1438")->isEnabled(), c.kindsOn) << c.tag;
            EXPECT_EQ(Find<QWidget>(shown, "1172")->isEnabled(), c.addressOn) << c.tag;
            EXPECT_EQ(Find<QWidget>(shown, "1472")->isEnabled(), c.integrateOn) << c.tag;
            // The group with the sending choice depends on the tag alone, not on the receipt or
            // the notification.
            EXPECT_EQ(Find<QWidget>(shown, "8043")->isEnabled(), c.tag != 2) << c.tag;
            dialog.reject();
        });
    }
}

TEST_F(Tracking, ReceiptModeFollowsTheTwoCheckBoxes)
{
    // Integration counts only together with a receipt: receipt off gives 0 whatever the other box
    // says, receipt alone 1, both 2.
    struct Case {
        bool receipt, integrate;
        int mode;
    } const cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}};
    for (const Case& c : cases) {
        // Both boxes start ticked, so a single click clears one and no click leaves it set.
        SetMain(QStringLiteral("CVO_outlook_enabled"), QStringLiteral("1"));
        SetMain(QStringLiteral("CVO_outlook_integrated"), QStringLiteral("1"));
        CEmailTrackDlg dialog(FALSE);
        const int result = DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            // Set by clicks, the integration box before the receipt box that governs it.
            if (!c.integrate)
                Click(shown, "1472");
            // Clearing this box disables the integration box, so a click on that one afterwards
            // would have no effect and the first row would store "1" for it.
            if (!c.receipt)
                Click(shown, "1228");
            // The buttons carry the standard ids too: "1" is OK and "2" is Cancel.
            Click(shown, "1");
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetReceiptMode(), c.mode);
        EXPECT_EQ(Main(QStringLiteral("CVO_outlook_enabled")), QString::number(c.receipt));
        // The integration choice is stored as it stands, even without a receipt: row two gives
        // mode 0 but still stores "1", so the choice is there when receipts are turned on again.
        EXPECT_EQ(Main(QStringLiteral("CVO_outlook_integrated")), QString::number(c.integrate));
    }
}

TEST_F(Tracking, NoTagsKeepsTheNotificationAndSendingChoicesForNextTime)
{
    // Both start at a value other than "0", so a dialog that stored what its disabled controls
    // show would be noticed.
    SetMain(QStringLiteral("CVO_enable_extra_notify"), QStringLiteral("1"));
    SetMain(QStringLiteral("CVO_Track_separate_type"), QStringLiteral("1"));
    CEmailTrackDlg dialog(TRUE);
    DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
        Click(shown, "1017");
        auto* notify = Find<CAutoSizeCheckBox>(shown, "1437");
        EXPECT_FALSE(notify->isEnabled());
        // The box is shown unticked while no tags are chosen, although the stored choice is on.
        // The user's choice therefore has to be kept apart from what the box displays.
        EXPECT_FALSE(notify->isChecked());
        EXPECT_FALSE(Find<QGroupBox>(shown, "8043")->isEnabled());
        // The sending choice, unlike the notification box, keeps its mark while its group is
        // disabled.
        EXPECT_TRUE(Find<QRadioButton>(shown, "1442")->isChecked());
        DialogTest::SaveScreenshot(shown, QStringLiteral("composer_tracking_dialog_no_tags"));
        Click(shown, "1");
    });
    EXPECT_EQ(dialog.m_nTagChoice, CEmailTrackDlg::TAG_NONE);
    // The member still holds the user's choice after OK, and it is what gets stored, not the
    // cleared box.
    EXPECT_TRUE(dialog.m_bNotify);
    EXPECT_EQ(Main(QStringLiteral("Track_mail_ask_sel")), QStringLiteral("2"));
    EXPECT_EQ(Main(QStringLiteral("CVO_enable_extra_notify")), QStringLiteral("1"));
    EXPECT_EQ(Main(QStringLiteral("CVO_Track_separate_type")), QStringLiteral("1"));
    // Tags chosen again: the notification is back as it was.
    CEmailTrackDlg again(TRUE);
    DialogTest::WhileModal([&] { return again.DoModal(); }, [&](QWidget* shown) {
        // The first dialog stored "2", so this one opens without tags. Choosing a tag has to
        // enable the box and bring back its tick.
        Click(shown, "1015");
        EXPECT_TRUE(Find<QCheckBox>(shown, "1437")->isChecked());
        EXPECT_TRUE(Find<QGroupBox>(shown, "8043")->isEnabled());
        // Rejected, so this second look stores nothing.
        again.reject();
    });
}

TEST_F(Tracking, OneRecipientGivesAShorterDialogWithoutTheSendingChoice)
{
    int heights[2] = {};
    // The loop index is also the constructor's flag: 0 for one recipient, 1 for several.
    for (int several = 0; several < 2; ++several) {
        CEmailTrackDlg dialog(several);
        DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            // Visibility has to be asked while the dialog is up; the controls of a dialog that is
            // not shown count as not visible.
            EXPECT_EQ(Find<QGroupBox>(shown, "8043")->isVisible(), several == 1);
            // Kept outside the lambda, since the two dialogs are never open together and are
            // compared after the loop.
            heights[several] = shown->height();
            DialogTest::SaveScreenshot(shown, several ? QStringLiteral("composer_tracking_dialog")
                                                      : QStringLiteral("composer_tracking_dialog_one_recipient"));
            dialog.reject();
        });
    }
    EXPECT_LT(heights[0], heights[1]);
}

TEST_F(Tracking, ATypedAddressIsKeptAndOfferedNextTimeAndCancelWritesNothing)
{
    // The address box is enabled only with notification on and e-mail as its kind, so both are
    // stored first; otherwise nothing could be typed into it.
    SetMain(QStringLiteral("CVO_enable_extra_notify"), QStringLiteral("1"));
    SetMain(QStringLiteral("CVO_extra_notify_type"), QStringLiteral("2"));
    CEmailTrackDlg dialog(FALSE);
    DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
        auto* combo = Find<QComboBox>(shown, "1172");
        // Two accounts, the phone and the forwarding address make four. With no address stored the
        // first account is preselected.
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentText(), QStringLiteral("ann@example.org"));
        // Typing replaces the selection; otherwise the new address would be added to the
        // preselected one.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("me@elsewhere.example.net"));
        Click(shown, "1");
    });
    EXPECT_EQ(Main(QStringLiteral("CVO_last_selected_email_to_notify")), QStringLiteral("me@elsewhere.example.net"));
    EXPECT_EQ(dialog.m_nNotifyType, 2);
    CEmailTrackDlg again(FALSE);
    DialogTest::WhileModal([&] { return again.DoModal(); }, [&](QWidget* shown) {
        auto* combo = Find<QComboBox>(shown, "1172");
        // The four known addresses plus the typed one, which is now preselected.
        EXPECT_EQ(combo->count(), 5);
        EXPECT_EQ(combo->currentText(), QStringLiteral("me@elsewhere.example.net"));
        // The two kinds exclude each other: choosing this one clears the e-mail box, and with it
        // the address loses its use.
        Click(shown, "1252");
        EXPECT_FALSE(Find<QCheckBox>(shown, "1438")->isChecked());
        EXPECT_FALSE(combo->isEnabled());
        // Cancel comes after a real change, so the "2" checked below proves that the change was
        // dropped.
        Click(shown, "2");
    });
    EXPECT_EQ(Main(QStringLiteral("CVO_extra_notify_type")), QStringLiteral("2"));
}

TEST_F(Tracking, SendingChoiceDialogStartsAtTheStoredChoiceAndStoresTheNewOne)
{
    // Out of range, so the dialog falls back to its first choice.
    SetMain(QStringLiteral("CVO_Track_separate_type"), QStringLiteral("9"));
    CEmailTrackTypeDlg dialog;
    DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
        EXPECT_TRUE(Find<QRadioButton>(shown, "1016")->isChecked());
        // In this dialog 1017 is the second sending choice, stored as "1"; in the larger dialog
        // the same id is the button for no tags.
        Click(shown, "1017");
        DialogTest::SaveScreenshot(shown, QStringLiteral("composer_tracking_type_dialog"));
        Click(shown, "1");
    });
    EXPECT_EQ(dialog.m_nSeparate, 1);
    EXPECT_EQ(Main(QStringLiteral("CVO_Track_separate_type")), QStringLiteral("1"));
    CEmailTrackTypeDlg cancelled;
    DialogTest::WhileModal([&] { return cancelled.DoModal(); }, [&](QWidget* shown) {
        EXPECT_TRUE(Find<QRadioButton>(shown, "1017")->isChecked());
        // Changes the choice before cancelling, so that a write on Cancel would show as "0" below.
        Click(shown, "1016");
        Click(shown, "2");
    });
    EXPECT_EQ(Main(QStringLiteral("CVO_Track_separate_type")), QStringLiteral("1"));
}

TEST_F(Tracking, OnlineWindowsRunInTheLibraryOnAThreadOfTheirOwn)
{
    // A login takes its values when it is constructed, so this one stays without credentials
    // although they are stored a few lines further down.
    OnlineLogin nobody;
    // Refused with neither credentials nor a library; the call has to report that instead of
    // starting a thread.
    EXPECT_FALSE(OnlineShowControlPanel(nobody));
    EXPECT_FALSE(OnlineShowTrackedEmails(nobody, nullptr));

    SetMain(QStringLiteral("CVON_RemberLoginData"), QStringLiteral("1"));
    SetMain(QStringLiteral("CVON_Login"), QStringLiteral("ann"));
    // The password may be stored protected or, as further down, as plain text; both forms have to
    // be readable.
    SetMain(QStringLiteral("CVON_Passw"), ProtectSecretToBase64(QStringLiteral("s3cret")));
    OnlineLogin protectedLogin;
    // Overwrites the value after protectedLogin has read it, so the two objects hold different
    // passwords.
    SetMain(QStringLiteral("CVON_Passw"), QStringLiteral("older-plain"));
    OnlineLogin plainLogin;
    EXPECT_TRUE(protectedLogin.HasCredentials());
    EXPECT_FALSE(nobody.HasCredentials());

    // Leads to the fixture library from here on. The refused calls above had to run before this.
    SetMain(QStringLiteral("PATH"), QStringLiteral(ONLINE_FIXTURE_FOLDER));
    EXPECT_TRUE(OnlineShowControlPanel(protectedLogin));
    // True means here that the window was started; the call into the library may still be on its
    // way.
    EXPECT_TRUE(OnlineShowTrackedEmails(plainLogin, nullptr));
    void* function = nullptr;
    // The fixture records the calls it gets, and this export hands that record out as text.
    ASSERT_EQ(CoGetModuleExport(Wide(OnlineLibraryPath()), "OnlineFixtureCalls", &function), S_OK);
    // Asks the library anew at each use, so it can be polled while the other threads are still
    // adding lines. The record is one line per call, and empty lines are dropped.
    const auto calls = [function] {
        char buffer[1024];
        reinterpret_cast<void (*)(char*, int)>(function)(buffer, sizeof buffer);
        return QString::fromLatin1(buffer).split(u'\n', Qt::SkipEmptyParts);
    };
    // Both calls run on threads of their own, so the test has to wait for them; ten seconds is the
    // limit, not a fixed delay.
    ASSERT_TRUE(RunEventsUntil([&] { return calls().size() == 2; }, 10000));
    QStringList lines = calls();
    // The threads may finish in either order. Sorted, "ShowControlPanel" comes before
    // "ShowTrackedEmails", which fixes the two positions used below.
    lines.sort();
    // Written through a stream because a thread id has no number to compare; the record holds its
    // id as text.
    const QString uiThread = [] {
        std::ostringstream id;
        id << std::this_thread::get_id();
        return QString::fromStdString(id.str());
    }();
    // Fields 0 to 3 are the function, login, password and a number, with the two passwords as they
    // were before storing. Field 4 is the thread that made the call.
    EXPECT_EQ(lines[0].section(u'|', 0, 3), QStringLiteral("ShowControlPanel|ann|s3cret|0"));
    EXPECT_EQ(lines[1].section(u'|', 0, 3), QStringLiteral("ShowTrackedEmails|ann|older-plain|0"));
    EXPECT_NE(lines[0].section(u'|', 4), uiThread);
}
