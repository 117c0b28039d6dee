// The hot-tracking buttons, driven by the pointer in a shown gallery window.
#include "ControlsGallery.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelect2Button.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "foundation/controls/ThemeApi.h"
#include "platform/WindowMessages.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {
class ButtonsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Gallery::Prepare(); }
    void TearDown() override
    {
        ThemeApi::SetAppThemed(TRUE);
        CTrackLookButton::SetUseVisualStyles(TRUE);
        CTrackLookButton::SetUseToolbarClass(TRUE);
    }
};

TEST_F(ButtonsTest, ColourShiftsKeepEveryChannelInRange)
{
    struct Case {
        COLORREF face;
        int shift;
        COLORREF expected;
    };
    const Case cases[] = {
        {RGB(240, 200, 100), 30, RGB(255, 215, 115)}, // brightest channel 240: 15 lighter
        {RGB(200, 200, 200), 30, RGB(230, 230, 230)},
        {RGB(230, 230, 230), -35, RGB(195, 195, 195)},
        {RGB(20, 100, 100), -35, RGB(0, 80, 80)},
        {RGB(10, 20, 30), 300, RGB(10, 20, 30)},   // outside -255..255: unchanged
        {RGB(10, 20, 30), -256, RGB(10, 20, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTrackLookButton::ShiftFaceColour(c.face, c.shift), c.expected) << c.shift;
}

TEST_F(ButtonsTest, IdleIconIsGreyAndTheKeyColourIsLeftOut)
{
    EXPECT_EQ(CTrackLookButton::GreyLevel(qRgb(100, 200, 50)), int(0.299 * 100 + 0.587 * 200 + 0.114 * 50));
    EXPECT_TRUE(CTrackLookButton::IsKeyColour(qRgb(250, 5, 250)));
    EXPECT_FALSE(CTrackLookButton::IsKeyColour(qRgb(249, 0, 255)));
    EXPECT_FALSE(CTrackLookButton::IsKeyColour(qRgb(255, 6, 255)));
    const QImage prepared = CTrackLookButton::PrepareImage(Gallery::SampleIcon(), true);
    EXPECT_EQ(qAlpha(prepared.pixel(31, 31)), 0);
    const QRgb disc = prepared.pixel(8, 8);
    EXPECT_EQ(qRed(disc), qGreen(disc));
    EXPECT_EQ(qGreen(disc), qBlue(disc));
}

TEST_F(ButtonsTest, LookSettingsChooseFlatOrStyledDrawing)
{
    struct Case {
        const char16_t* noTheme;
        const char16_t* ordinaryButtons;
        BOOL styles;
        BOOL toolbar;
    };
    const Case cases[] = {{u"", u"", TRUE, TRUE}, {u"1", u"", FALSE, TRUE}, {u"", u"1", TRUE, FALSE}, {u"123", u"0", TRUE, TRUE}};
    for (const Case& c : cases) {
        WriteRegString(u"Setup_wyglad_dont_use_xp_theme", QString::fromUtf16(c.noTheme), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"Setup_wyglad_use_ordinary_xp_buttons_theme", QString::fromUtf16(c.ordinaryButtons), CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        CTrackLookButton button(QStringLiteral("Look"));
        EXPECT_EQ(CTrackLookButton::UsesVisualStyles(), c.styles);
        EXPECT_EQ(CTrackLookButton::UsesToolbarClass(), c.toolbar);
    }
    WriteRegString(u"Setup_wyglad_dont_use_xp_theme", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Setup_wyglad_use_ordinary_xp_buttons_theme", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_ogolne_center_text_in_buttons", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(CTrackLookButton().GetAlign(), 4);
    WriteRegString(u"_Setup_ogolne_center_text_in_buttons", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(CTrackLookButton().GetAlign(), 1);
}

// Every arrangement idle, hovered, pressed and disabled, flat and styled (both classes).
TEST_F(ButtonsTest, GalleryOfArrangementsAndStates)
{
    struct Look {
        const char* name;
        bool styled;
        bool toolbar;
    };
    const Look looks[] = {{"flat", false, true}, {"toolbar", true, true}, {"pushbutton", true, false}};
    for (const Look& look : looks) {
        CTrackLookButton::SetUseVisualStyles(look.styled);
        CTrackLookButton::SetUseToolbarClass(look.toolbar);
        QWidget window;
        auto* grid = new QGridLayout(&window);
        std::vector<CTrackLookButton*> buttons;
        for (int arrangement = 0; arrangement < 6; ++arrangement) {
            auto* button = new CTrackLookButton(QStringLiteral("Arrangement %1").arg(arrangement), &window);
            button->SetIconImage(Gallery::SampleIcon(), 24, 24);
            button->SetAlign(arrangement);
            button->setMinimumSize(arrangement == 2 || arrangement == 3 ? QSize(150, 60) : QSize(170, 34));
            grid->addWidget(button, arrangement / 2, arrangement % 2);
            buttons.push_back(button);
        }
        Gallery::Show(&window);
        for (size_t i = 0; i < buttons.size(); ++i) {
            CTrackLookButton* button = buttons[i];
            const QString prefix = QStringLiteral("button_%1_arrangement%2_").arg(QLatin1String(look.name)).arg(i);
            QTest::mouseMove(&window, QPoint(0, 0));
            QApplication::processEvents();
            EXPECT_EQ(button->GetHoverState(), CTrackLookButton::HOVER_NONE);
            const int idleColour = Gallery::ColouredPixels(button);
            Gallery::Shot(button, prefix + QStringLiteral("idle"));
            QTest::mouseMove(button, button->rect().center());
            EXPECT_EQ(button->GetHoverState(), CTrackLookButton::HOVER_OVER);
            EXPECT_GT(Gallery::ColouredPixels(button), idleColour + 20) << "the icon takes its colours under the pointer";
            Gallery::Shot(button, prefix + QStringLiteral("hovered"));
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_TRUE(button->IsPressed());
            Gallery::Shot(button, prefix + QStringLiteral("pressed"));
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
            button->setEnabled(false);
            QTest::mouseMove(&window, QPoint(0, 0));
            Gallery::Shot(button, prefix + QStringLiteral("disabled"));
            button->setEnabled(true);
        }
        Gallery::Shot(&window, QStringLiteral("button_%1_gallery").arg(QLatin1String(look.name)));
    }
}

TEST_F(ButtonsTest, AClickSendsOneCommandAndALeavingPointerNone)
{
    QWidget window;
    auto* button = new CTrackLookButton(QStringLiteral("Send"), &window);
    button->setGeometry(10, 10, 120, 30);
    Gallery::Show(&window);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseMove(button, QPoint(20, 15));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(button->GetHoverState(), CTrackLookButton::HOVER_OVER);
    // Pressed, then dragged off and released outside: no command.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 15));
    // The button holds the pointer while pressed, so the release comes to it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(190, 90));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonsTest, StripHitBoundariesAndItsMessage)
{
    constexpr int width = 140;
    struct Case {
        int x;
        bool pressOnMain;
        bool pointOnMain;
    };
    const Case cases[] = {{width - 23, true, true}, {width - 22, true, false}, {width - 21, false, false}, {0, true, true}, {width - 1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTrackSelectButton::PressHitsMain(c.x, width), c.pressOnMain) << c.x;
        EXPECT_EQ(CTrackSelectButton::PointHitsMain(c.x, width), c.pointOnMain) << c.x;
    }

    QWidget window;
    auto* button = new CTrackSelectButton(QStringLiteral("Split"), &window);
    button->setGeometry(10, 10, width, 30);
    Gallery::Show(&window);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QSignalSpy dropDowns(button, &CTrackSelectButton::DropDownMessage);
    // No message set: a release over the strip sends nothing at all.
    QTest::mouseMove(button, QPoint(width - 5, 15));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(width - 5, 15));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(dropDowns.count(), 0);

    button->SetDropDownMessage(WM_COMMAND, LPARAM(77), WPARAM(1234));
    // Pressed on the column 22 from the right: the main part; released there: the strip.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(width - 22, 15));
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(button->IsStripPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(width - 22, 15));
    EXPECT_EQ(clicks.count(), 0);
    ASSERT_EQ(dropDowns.count(), 1);
    EXPECT_EQ(dropDowns.at(0).at(0).toUInt(), WM_COMMAND);
    EXPECT_EQ(dropDowns.at(0).at(1).value<WPARAM>(), WPARAM(1234));
    EXPECT_EQ(dropDowns.at(0).at(2).value<LPARAM>(), LPARAM(77));

    // On the strip the press sinks it.
    QTest::mouseMove(button, QPoint(width - 10, 15));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(width - 10, 15));
    EXPECT_TRUE(button->IsStripPressed());
    Gallery::Shot(button, QStringLiteral("select_strip_pressed"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(width - 10, 15));
    EXPECT_EQ(dropDowns.count(), 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseMove(button, QPoint(20, 15));
    Gallery::Shot(button, QStringLiteral("select_main_hovered"));
}

TEST_F(ButtonsTest, ArrowButtonsInBothLooks)
{
    for (bool styled : {false, true}) {
        CTrackLookButton::SetUseVisualStyles(styled);
        QWidget window;
        auto* split = new CTrackSelectButton(QStringLiteral("Check mail"), &window);
        auto* whole = new CTrackSelect2Button(QStringLiteral("Options"), &window);
        split->SetIconImage(Gallery::SampleIcon(), 24, 24);
        whole->SetIconImage(Gallery::SampleIcon(), 24, 24);
        split->setGeometry(5, 5, 160, 34);
        whole->setGeometry(5, 45, 160, 34);
        Gallery::Show(&window);
        QSignalSpy clicks(whole, &QAbstractButton::clicked);
        QTest::mouseMove(whole, QPoint(150, 17));
        QTest::mouseClick(whole, Qt::LeftButton, {}, QPoint(150, 17));
        EXPECT_EQ(clicks.count(), 1) << "the arrow of the one-part button clicks the button";
        QTest::mouseMove(split, QPoint(150, 17));
        Gallery::Shot(&window, styled ? QStringLiteral("select_buttons_styled") : QStringLiteral("select_buttons_flat"));
    }
}

TEST_F(ButtonsTest, TooltipComesUpWhileThePointerRests)
{
    QWidget window;
    auto* button = new CTrackLookButton(QStringLiteral("Tip"), &window);
    button->setGeometry(10, 10, 100, 30);
    button->SetTooltipText(QStringLiteral("Checks all accounts now"));
    Gallery::Show(&window);
    QTest::mouseMove(button, QPoint(30, 15));
    ASSERT_TRUE(RunEventsUntil([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Checks all accounts now"));
    QTest::mouseMove(&window, QPoint(300, 200));
    QToolTip::hideText();
}
} // namespace
