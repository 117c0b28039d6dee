// The calendar's settings page offscreen: what it shows with nothing stored, the default
// length refused outside 1-1000, hours out of order refused, day-off boxes driving Apply, a
// colour shown at once and undone when the page goes unapplied, and the close question.
#include "plugins/calendar/plugin/tests/PluginTestSupport.h"

#include "plugins/calendar/plugin/CCalendarSettingsDlg.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"

#include "platform/Messaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
using namespace PluginTest;

// Runs the settings page next to an open calendar window. The tests change controls found by their
// numeric ids, let queued events run with Settle(), press Apply and then compare the shared
// DisplaySettings(), the registry and the message boxes kept by m_boxes. DisplaySettings()
// outlives a test, so SetUp() resets it before the page is made. The page has to go before the
// base fixture takes down the window, the presenter and the store.
class SettingsPage : public MainWindowCase {
protected:
    void SetUp() override
    {
        MainWindowCase::SetUp();
        // The page's base asks its questions in the program's own language lines.
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        // Clears values left by the test before, then loads from the store that the base fixture
        // has just reset. The page is made afterwards, so it starts from these values.
        DisplaySettings() = CalendarDisplaySettings{};
        LoadDisplaySettings();
        Open();
        m_page = std::make_unique<CCalendarSettingsDlg>();
        m_page->resize(520, 480);
        m_page->show();
        Settle();
    }
    void TearDown() override
    {
        // Destroying the page undoes a colour that was not applied, so it happens while the
        // calendar window still exists.
        m_page.reset();
        MainWindowCase::TearDown();
    }
    // Called between changing a control and reading what the page made of it, such as the state of
    // Apply.
    static void Settle() { QCoreApplication::processEvents(); }
    template <class Control>
    Control* Item(int id) const
    {
        // The object name is the control's id in decimal. findChild() returns null when the name
        // or the type does not match, and the callers use the result unchecked.
        return m_page->findChild<Control*>(QString::number(id));
    }
    bool ApplyEnabled() const { return Item<QPushButton>(CCalendarSettingsDlg::idApply)->isEnabled(); }
    void Apply()
    {
        // click() does nothing on a disabled button, so a change must have enabled Apply first.
        Item<QPushButton>(CCalendarSettingsDlg::idApply)->click();
        Settle();
    }

    // Hides the base fixture's m_page, the recorder that Open() still passes to the calendar
    // window.
    std::unique_ptr<CCalendarSettingsDlg> m_page;
};

TEST_F(SettingsPage, ShowsTheDefaults)
{
    EXPECT_EQ(Item<QComboBox>(CCalendarSettingsDlg::idStartHour)->currentText(), QStringLiteral("00:00"));
    EXPECT_EQ(Item<QComboBox>(CCalendarSettingsDlg::idEndHour)->currentText(), QStringLiteral("23:00"));
    EXPECT_EQ(Item<QComboBox>(CCalendarSettingsDlg::idEndHour)->count(), 24);
    EXPECT_TRUE(Item<QCheckBox>(3060)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(3066)->isChecked());
    // Ids 3060 to 3066 are the seven day-off boxes in weekday order from Sunday, so only the
    // weekend is ticked.
    for (int id = 3061; id <= 3065; ++id)
        EXPECT_FALSE(Item<QCheckBox>(id)->isChecked()) << id;
    EXPECT_EQ(Item<QLineEdit>(CCalendarSettingsDlg::idDefaultLength)->text(), QStringLiteral("60"));
    EXPECT_TRUE(Item<QCheckBox>(CCalendarSettingsDlg::idShowTasks)->isChecked());
    EXPECT_EQ(Item<QComboBox>(CCalendarSettingsDlg::idFirstWeekDay)->count(), 7);
    EXPECT_EQ(m_page->ButtonColour(), MakeColorRef(93, 140, 201));
    // Filling the controls must not count as a change.
    EXPECT_FALSE(ApplyEnabled());
    SavePicture(ViewTest::Render(m_page.get()), QStringLiteral("cal_settings_page"));
}

TEST_F(SettingsPage, DayOffBoxesDriveApply)
{
    QCheckBox* monday = Item<QCheckBox>(3061);
    monday->click();
    Settle();
    EXPECT_TRUE(ApplyEnabled());
    // The second click brings back the stored state. Apply follows the difference from the stored
    // values, not the fact that something was touched.
    monday->click();
    Settle();
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(SettingsPage, DefaultLengthAndHoursAreChecked)
{
    QLineEdit* length = Item<QLineEdit>(CCalendarSettingsDlg::idDefaultLength);
    struct Case {
        const char* text;
        bool kept;
    };
    // Both limits are allowed values, and the refused rows lie just outside them.
    const Case cases[] = {{"0", false}, {"1001", false}, {"1", true}, {"1000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to a known 60, so that a refused row can prove that the setting was not touched.
        DisplaySettings().iDefaultLenOfEvents = 60;
        length->setText(QString::fromLatin1(c.text));
        Settle();
        // The presenter keeps every box it has shown, so the count before Apply is needed to see
        // whether this row added one.
        const qsizetype boxes = m_boxes.Shown().size();
        Apply();
        EXPECT_EQ(DisplaySettings().iDefaultLenOfEvents, c.kept ? length->text().toInt() : 60);
        EXPECT_EQ(m_boxes.Shown().size(), boxes + (c.kept ? 0 : 1));
        if (c.kept)
            EXPECT_EQ(ReadCalendarInt(u"GLOBAL", u"iDefaultLenOfEvents", 0), length->text().toInt());
        else
            EXPECT_TRUE(ApplyEnabled()) << "the refused change stays unsaved";
    }

    // A start after the end is refused; the hours stay as they were.
    Item<QComboBox>(CCalendarSettingsDlg::idStartHour)->setCurrentIndex(18);
    Item<QComboBox>(CCalendarSettingsDlg::idEndHour)->setCurrentIndex(8);
    Settle();
    Apply();
    EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("must not be after"))) << m_boxes.Shown().last().toStdString();
    EXPECT_EQ(DisplaySettings().nStartHour, 0);
    EXPECT_EQ(DisplaySettings().nEndHour, 23);
    // Only the end is changed. The refused start of 18 is still in its box, so 18 to 20 is now
    // accepted.
    Item<QComboBox>(CCalendarSettingsDlg::idEndHour)->setCurrentIndex(20);
    Settle();
    Apply();
    EXPECT_EQ(DisplaySettings().nStartHour, 18);
    EXPECT_EQ(DisplaySettings().nEndHour, 20);
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(SettingsPage, AnUnappliedColourIsUndone)
{
    const COLORREF original = DisplaySettings().BasicColor;
    const COLORREF green = MakeColorRef(20, 160, 40);
    m_page->ChooseColour(green);
    Settle();
    EXPECT_EQ(DisplaySettings().BasicColor, green) << "shown at once";
    EXPECT_TRUE(ApplyEnabled());
    m_page.reset();
    EXPECT_EQ(DisplaySettings().BasicColor, original);
    // A page made for the settings window and replaced before it was ever shown.
    std::make_unique<CCalendarSettingsDlg>().reset();
    // A page that was never shown must leave the colour alone when it goes.
    EXPECT_EQ(DisplaySettings().BasicColor, original);

    // Applied, it stays.
    m_page = std::make_unique<CCalendarSettingsDlg>();
    m_page->show();
    Settle();
    m_page->ChooseColour(green);
    Settle();
    Apply();
    m_page.reset();
    EXPECT_EQ(DisplaySettings().BasicColor, green);
    EXPECT_EQ(ReadCalendarHex(u"GLOBAL", u"BasicColor", 0), green);
}

TEST_F(SettingsPage, ClosingAsksAboutUnsavedChanges)
{
    Item<QCheckBox>(CCalendarSettingsDlg::idWorkingDaysOnly)->click();
    Settle();
    // The answer has to be queued first, because SendMessage() returns only after the question has
    // been dealt with.
    m_boxes.AnswerNextBox(IDYES);
    SendMessage(m_page->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("Do you want to SAVE changes"))) << m_boxes.Shown().last().toStdString();
    EXPECT_TRUE(DisplaySettings().bWorkingDaysOnly);
    // Enter in the settings window applies through the page's handle.
    Item<QCheckBox>(CCalendarSettingsDlg::idShowTasks)->click();
    Settle();
    // The page object is still there after WM_CLOSE, and its controls and handle go on working.
    SendMessage(m_page->Handle(), WM_COMMAND, IDOK, 0);
    Settle();
    // The box was ticked by default, so one click turns the tasks off.
    EXPECT_FALSE(DisplaySettings().bShowTasks);
}
} // namespace
