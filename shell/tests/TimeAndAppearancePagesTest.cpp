// The time and date page and the appearance page, each value they apply read back by the
// code that uses it: the time of day text, the tray icon, the message lists' dates, the
// caption strips and title menus, buttons and list grid lines. Then the settings window
// with the general pages in their tabs.
#include "foundation/BCTitleMenu.h"
#include "foundation/SystemColors.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CTrackLookButton.h"
#include "mail/store/FormatMessageDate.h"
#include "platform/Clock.h"
#include "settings/CSetupPagePopUp.h"
#include "settings/general/CSetupOgolneTime.h"
#include "settings/general/CSetupOgolneWyglad.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "shell/tests/GeneralSettingsFixture.h"
#include "testsupport/DialogTestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QRadioButton>
#include <QTabBar>

namespace {
// The tests click controls on a settings page, let posted messages run, click Apply, and then
// compare the stored values with what the consuming classes report. Consumers are either live
// objects, such as the tray of an open sheet, or ones built after Apply so that they pick up the
// new values. Stored values outlast a page, so tests that depend on them delete or write them
// first. Icons are compared as 16 by 16 images because QIcon has no equality operator. The last
// test only checks which page each settings tab hosts.
QImage TrayImage(CTrayArea& tray)
{
    return tray.MainIcon().icon().pixmap(16, 16).toImage();
}
} // namespace

TEST_F(GeneralSettings, TimePageChangesClockTrayIconAndListDates)
{
    using Page = CSetupOgolneTime;
    // A fixed time makes the expected texts predictable, 15:05 in the 24-hour form and 3:05 in the
    // other, and keeps the day on the icon from changing during the test.
    Clock::SetNow(QDateTime(QDate(2026, 3, 10), QTime(15, 5, 9)).toMSecsSinceEpoch());
    // With the values missing, the page must show its defaults: the first date form, the 24-hour
    // clock and the day on the icon.
    for (LPCWSTR name : {u"Tweak_EMAIL_SHOW_DATE_TYPE", u"_12HOURS_TIME_FORMAT", u"_DONT_SHOW_TODAY_ON_TRAYICON"})
        DeleteMain(name);
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    ASSERT_NE(sheet.Tray(), nullptr);
    // Taken while the defaults apply, this image is the reference for both later icon checks.
    const QImage dayIcon = TrayImage(*sheet.Tray());

    Page page;
    page.resize(560, 420);
    page.show();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Each button's label is a sample of its own date form, and the button's index is the number
    // that gets stored: choosing button 5 below stores "5".
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(page.DateFormButton(type)->text(), FormatMessageDate(QString(), now, type)) << type;
    EXPECT_TRUE(page.DateFormButton(0)->isChecked()) << "no stored form: the first";
    auto* twelveHours = Find<QCheckBox>(&page, Page::ID_12_HOURS);
    auto* dayOnIcon = Find<QCheckBox>(&page, Page::ID_DAY_ON_ICON);
    EXPECT_FALSE(twelveHours->isChecked());
    EXPECT_TRUE(dayOnIcon->isChecked());
    EXPECT_EQ(FormatTimeOfDay(15, 5, 0, FALSE, FALSE), QStringLiteral("15:05"));
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_time_and_date"));

    twelveHours->click();
    dayOnIcon->click();
    page.DateFormButton(5)->click();
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"_12HOURS_TIME_FORMAT"), QStringLiteral("1"));
    // The stored value is the reverse of the check box: clearing "day on icon" writes 1.
    EXPECT_EQ(MainValue(u"_DONT_SHOW_TODAY_ON_TRAYICON"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"Tweak_EMAIL_SHOW_DATE_TYPE"), QStringLiteral("5"));
    // The trailing space in the prefix shows that something follows the time, without fixing the
    // wording of that suffix.
    EXPECT_TRUE(FormatTimeOfDay(15, 5, 0, FALSE, FALSE).startsWith(QStringLiteral("3:05 ")))
        << FormatTimeOfDay(15, 5, 0, FALSE, FALSE).toStdString();
    // Type -1 makes the formatter take the stored form, which is 5 since Apply.
    EXPECT_EQ(FormatMessageDate(QString(), now, -1), FormatMessageDate(QString(), now, 5));
    // The sheet was not rebuilt, so the running tray must have taken up the change itself.
    EXPECT_NE(TrayImage(*sheet.Tray()), dayIcon) << "the static icon at once";

    dayOnIcon->click();
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(TrayImage(*sheet.Tray()), dayIcon) << "the day of the month again";
    sheet.OnOK();
    // The clock is shared by the whole process, so the fixed time must not reach later tests.
    Clock::UseSystemTime();
}

TEST_F(GeneralSettings, AppearanceColoursReachCaptionsAndTitleMenus)
{
    using Page = CSetupOgolneWyglad;
    // In the order left, right, text; the indexes 0 to 2 below rely on it.
    const COLORREF system[] = {GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_CAPTIONTEXT)};
    WriteMain(u"_COLOR_USE_CUSTOM", QStringLiteral("0"));
    WriteMain(u"_COLOR_LEFT", QStringLiteral("not a colour"));
    WriteMain(u"_Color_restart_info", QString());
    {
        // Custom colours off: Apply stores the system colours, which switching on starts from.
        Page page;
        page.show();
        auto* custom = Find<QCheckBox>(&page, Page::ID_CUSTOM_COLOURS);
        EXPECT_FALSE(Find<QWidget>(&page, Page::ID_LEFT_CHOOSE)->isEnabled());
        // Only an unrelated switch is changed before Apply, so the three colours stored come from
        // the page itself and the text "not a colour" is replaced by a number.
        Find<QCheckBox>(&page, Page::ID_SHORT_NAMES)->click();
        SettingsTest::RunPosted();
        Apply(&page);
        EXPECT_EQ(MainValue(u"_COLOR_LEFT"), QString::number(system[0]));
        EXPECT_EQ(MainValue(u"_COLOR_RIGHT"), QString::number(system[1]));
        EXPECT_EQ(MainValue(u"_COLOR_TEXT"), QString::number(system[2]));
        ASSERT_EQ(presenter.Shown().size(), 1);
        // Checking the start and the end of the record leaves out the registry path between them.
        EXPECT_TRUE(presenter.Shown()[0].startsWith(
            QStringLiteral("box|INFO|To apply changes, you have to restart the application.|64|")));
        EXPECT_TRUE(presenter.Shown()[0].endsWith(QStringLiteral("\\Confirmations\\_Color_restart_info")));
        custom->click();
        EXPECT_TRUE(Find<QWidget>(&page, Page::ID_LEFT_CHOOSE)->isEnabled());
        // This page is dropped without applying the switch, which is why the value 1 is written
        // directly for the next page.
        EXPECT_EQ(page.Colour(Page::COLOUR_LEFT), system[0]);
    }

    // A stored colour that is no number shows as the system colour.
    WriteMain(u"_COLOR_USE_CUSTOM", QStringLiteral("1"));
    WriteMain(u"_COLOR_RIGHT", QStringLiteral("blue"));
    Page page;
    page.resize(560, 460);
    page.show();
    EXPECT_EQ(page.Colour(Page::COLOUR_RIGHT), system[1]);

    // A new left colour, then a cancelled dialog for the right one: Apply is there for the
    // first change only.
    auto* apply = Find<QAbstractButton>(&page, Page::ID_APPLY);
    // A COLORREF keeps red in its lowest byte, so this is 12 + 200 * 256 + 34 * 65536 = 2279436,
    // and that decimal text is what Apply must store.
    const COLORREF chosen = RGB(12, 200, 34);
    // The click blocks in the colour dialog's modal loop until the second lambda closes it.
    DialogTest::WhileModal(
        [&] {
            Find<QAbstractButton>(&page, Page::ID_LEFT_CHOOSE)->click();
            return 0;
        },
        [&](QWidget* dialog) {
            auto* colours = qobject_cast<QColorDialog*>(dialog);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(ColorRefToQColor(chosen));
            colours->accept();
        });
    SettingsTest::RunPosted();
    EXPECT_TRUE(apply->isEnabled());
    DialogTest::WhileModal(
        [&] {
            Find<QAbstractButton>(&page, Page::ID_RIGHT_CHOOSE)->click();
            return 0;
        },
        [&](QWidget* dialog) {
            // Red is selected before the cancel so that a page ignoring the dialog's result would
            // show it instead of the system colour.
            qobject_cast<QColorDialog*>(dialog)->setCurrentColor(Qt::red);
            qobject_cast<QColorDialog*>(dialog)->reject();
        });
    SettingsTest::RunPosted();
    EXPECT_EQ(page.Colour(Page::COLOUR_LEFT), chosen);
    EXPECT_EQ(page.Colour(Page::COLOUR_RIGHT), system[1]);
    EXPECT_TRUE(apply->isEnabled());

    // The test title bar shows the colours and keeps to its frame as the page resizes.
    Find<QAbstractButton>(&page, Page::ID_TEST)->click();
    ASSERT_NE(page.TestTitleBar(), nullptr);
    EXPECT_EQ(page.TestTitleBar()->GetLeftColour(), chosen);
    QWidget* frame = Find<QWidget>(&page, Page::ID_TEST_FRAME);
    page.resize(760, 460);
    // Layout changes arrive as posted events, so they must run before the geometry is compared.
    SettingsTest::RunPosted();
    // A widget's geometry is relative to its parent while rect() starts at 0,0, so equality means
    // the bar sits at its parent's origin with the full size of the frame.
    EXPECT_EQ(page.TestTitleBar()->geometry(), frame->rect());
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_appearance"));

    Apply(&page);
    EXPECT_EQ(MainValue(u"_COLOR_USE_CUSTOM"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"_COLOR_LEFT"), QString::number(chosen));
    // Neither the caption nor the menu below is given a colour, so both must read what Apply
    // stored.
    CGradientStatic caption;
    EXPECT_EQ(caption.GetLeftColour(), chosen);
    EXPECT_EQ(caption.GetRightColour(), system[1]);
    BCTitleMenu menu(QString(), QString(), 3, 20);
    EXPECT_EQ(menu.LeftColour(), chosen);
}

TEST_F(GeneralSettings, AppearanceSwitchesReachButtonsListsAndTabs)
{
    using Page = CSetupOgolneWyglad;
    // Removing the values tests what the page and the controls do when nothing is stored.
    for (LPCWSTR name : {u"VH_ShowGridLinesInListControls", u"APPLICATION_USE_MULTILINE_TABS",
                         u"_Setup_ogolne_center_text_in_buttons", u"Setup_wyglad_use_ordinary_xp_buttons_theme"})
        DeleteMain(name);
    Page page;
    page.show();
    auto* grid = Find<QCheckBox>(&page, Page::ID_GRID_LINES);
    auto* oneRow = Find<QRadioButton>(&page, Page::ID_ONE_ROW);
    auto* manyRows = Find<QRadioButton>(&page, Page::ID_MANY_ROWS);
    EXPECT_TRUE(grid->isChecked()) << "grid lines when the value is missing";
    EXPECT_TRUE(oneRow->isChecked());
    // A new list control is made for each check, so the one after Apply shows the setting in force
    // by then.
    EXPECT_TRUE(CListCtrlExtra().HasGridLines());

    // A click on the selected arrangement selects the other, with a notice that closes itself.
    oneRow->click();
    EXPECT_FALSE(oneRow->isChecked());
    EXPECT_TRUE(manyRows->isChecked());
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].endsWith(
        QStringLiteral("\\Confirmations\\DONT_SHOW_setup_apperance_reboot_necessary|autoclose=30")))
        << presenter.Shown()[0].toStdString();
    // Many rows is now the selected arrangement, so clicking it goes back to one row, and this
    // direction has the longer autoclose of 60.
    manyRows->click();
    EXPECT_TRUE(oneRow->isChecked());
    EXPECT_TRUE(presenter.Shown().last().endsWith(QStringLiteral("|autoclose=60")));
    // One row is selected again, so this is an ordinary choice of many rows; it leaves the page in
    // the state that Apply stores as "1".
    manyRows->click();

    // The button look changes at once, before Apply.
    Find<QCheckBox>(&page, Page::ID_ORDINARY_BUTTONS)->click();
    EXPECT_FALSE(CTrackLookButton::UsesToolbarClass());
    grid->click();
    Find<QCheckBox>(&page, Page::ID_CENTRE_TEXT)->click();
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"APPLICATION_USE_MULTILINE_TABS"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"VH_ShowGridLinesInListControls"), QStringLiteral("0"));
    EXPECT_FALSE(CListCtrlExtra().HasGridLines());
    // Alignment 4 goes with the box ticked and 1 with it cleared, as the check at the end shows;
    // each is read from a newly made button.
    EXPECT_EQ(CTrackLookButton().GetAlign(), 4) << "centred text";
    EXPECT_FALSE(CTrackLookButton::UsesToolbarClass());

    Find<QCheckBox>(&page, Page::ID_ORDINARY_BUTTONS)->click();
    // The same switch works in both directions without Apply.
    EXPECT_TRUE(CTrackLookButton::UsesToolbarClass());
    Find<QCheckBox>(&page, Page::ID_CENTRE_TEXT)->click();
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(CTrackLookButton().GetAlign(), 1);
}

TEST_F(GeneralSettings, SettingsWindowHostsTheGeneralPagesInTheirTabs)
{
    // One page may be reached from several categories: the upgrade page is tab 1 of both category
    // 0 and category 13.
    const struct {
        int category;
        int tab;
        const char* page;
    } cases[] = {
        {0, 0, "CSetupOgolne"},        {0, 1, "CSetupOgolneUpgrade"}, {1, 0, "CSetupOgolneWyglad"},
        {1, 1, "CSetupOgolneTime"},    {2, 2, "CSetupOgolneTray"},    {13, 1, "CSetupOgolneUpgrade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " tab " << c.tab);
        CSetupPagePopUp window(c.category);
        window.show();
        // Selecting the tab that is already current emits no change signal in Qt, so for such a
        // case the page must be there from the opening of the window.
        window.TabControl()->setCurrentIndex(c.tab);
        SettingsTest::RunPosted();
        ASSERT_NE(window.HostedPage(), nullptr);
        // The name comes from the meta object, so a page class without Q_OBJECT would report its
        // base class and fail here.
        EXPECT_STREQ(window.HostedPage()->metaObject()->className(), c.page);
        EXPECT_TRUE(window.HostedPage()->isVisible());
    }
}
