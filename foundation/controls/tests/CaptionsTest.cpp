// Gradient captions, the light caption and the folding section header.
#include "ControlsGallery.h"
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CSectionHeader.h"
#include "foundation/controls/CSeparatorLine.h"
#include "foundation/controls/MakeLightCaption.h"
#include "foundation/controls/ThemeApi.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
class CaptionsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Gallery::Prepare(); }
    // The separator test ends its loop with theming off, so it is switched back on after each
    // test; otherwise later tests in the same process would build their controls unthemed.
    void TearDown() override { ThemeApi::SetAppThemed(TRUE); }
};

// Compares channel by channel and lets each differ by the tolerance, since a pixel at the edge of
// a gradient may be a few steps off the end colour. The COLORREF is converted first because it
// keeps red in its low byte, where a QRgb keeps blue.
bool Near(QRgb pixel, COLORREF colour, int tolerance = 12)
{
    const QColor wanted = ColorRefToQColor(colour);
    return std::abs(qRed(pixel) - wanted.red()) <= tolerance && std::abs(qGreen(pixel) - wanted.green()) <= tolerance
        && std::abs(qBlue(pixel) - wanted.blue()) <= tolerance;
}

TEST_F(CaptionsTest, CaptionColoursComeFromTheDesktopOrTheUsersSettings)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* system = new CGradientStatic(QStringLiteral("System colours"), &window);
    EXPECT_EQ(system->GetLeftColour(), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(system->GetRightColour(), GetSysColor(COLOR_BTNFACE));

    WriteRegString(u"_COLOR_USE_CUSTOM", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_COLOR_LEFT", int(RGB(0, 0, 128)), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_COLOR_RIGHT", int(RGB(255, 255, 255)), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_COLOR_TEXT", int(RGB(255, 255, 0)), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    auto* custom = new CGradientStatic(QStringLiteral("The user's colours"), &window);
    // Switched off again before the getters are read. The caption still reports dark blue and
    // yellow, so it took its colours while it was being built, and the captions created further
    // down get the system colours.
    WriteRegString(u"_COLOR_USE_CUSTOM", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(custom->GetLeftColour(), RGB(0, 0, 128));
    EXPECT_EQ(custom->GetTextColour(), RGB(255, 255, 0));
    auto* centred = new CGradientStatic(QStringLiteral("Centred, swapped"), &window);
    centred->SetAlignment(CGradientStatic::ALIGN_CENTER);
    centred->SwapColours();
    auto* light = new CGradientStatic(QStringLiteral("Light caption"), &window);
    light->setFixedHeight(30);
    // Changes the height by -3, from 30 to 27, and makes the right colour the button face darkened
    // by 15 per cent. Each channel is cut to a whole number: 239 gives 203.15, hence 203.
    MakeLightCaption(light, -3, 0.15);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(light->GetLeftColour(), face);
    EXPECT_EQ(light->GetRightColour(),
              RGB(int((face & 0xFF) * 0.85), int(((face >> 8) & 0xFF) * 0.85), int(((face >> 16) & 0xFF) * 0.85)));
    EXPECT_TRUE(light->IsVertical());
    EXPECT_EQ(light->height(), 27);
    // The light caption stays out of this loop, because a minimum height of 28 would clash with
    // the 27 pixels checked above.
    for (QWidget* caption : {static_cast<QWidget*>(system), static_cast<QWidget*>(custom), static_cast<QWidget*>(centred)}) {
        caption->setMinimumSize(360, 28);
        layout->addWidget(caption);
    }
    layout->addWidget(light);
    Gallery::Show(&window);
    const QImage picture = custom->grab().toImage();
    EXPECT_TRUE(Near(picture.pixel(0, picture.height() - 1), RGB(0, 0, 128)));
    EXPECT_TRUE(Near(picture.pixel(picture.width() - 1, picture.height() - 1), RGB(255, 255, 255)));
    const QImage lit = light->grab().toImage();
    // In a vertical gradient the left colour is the top row and the right colour the bottom row,
    // so the samples are taken in one pixel column.
    EXPECT_TRUE(Near(lit.pixel(lit.width() / 2, 0), light->GetLeftColour()));
    EXPECT_TRUE(Near(lit.pixel(lit.width() / 2, lit.height() - 1), light->GetRightColour()));
    Gallery::Shot(&window, QStringLiteral("captions"));
}

// A search-dialog-like window placed by position: the header folds the two controls of
// its section, the straddling one moves with those below.
struct FoldWindow {
    // Parent of all the controls below and therefore their owner; the raw pointers stay valid as
    // long as the FoldWindow itself.
    QWidget window;
    QLabel* above;
    CSectionHeader* header;
    QLineEdit* first;
    QCheckBox* second;
    QLabel* straddling;
    QPushButton* end;
    QPushButton* below;

    // The top of the end control sets the section's height. The header ends at 50 + 20 = 70, and 5
    // more pixels are taken off: 160 gives 85, while 75 gives 0, an empty section.
    explicit FoldWindow(int endTop = 160)
    {
        window.resize(320, 260);
        above = new QLabel(QStringLiteral("Find what:"), &window);
        above->setGeometry(10, 10, 200, 20);
        header = new CSectionHeader(QStringLiteral("More options"), &window);
        header->setGeometry(10, 50, 300, 20);
        first = new QLineEdit(&window);
        first->setGeometry(20, 80, 200, 20);
        second = new QCheckBox(QStringLiteral("Match case"), &window);
        second->setGeometry(20, 110, 200, 20);
        straddling = new QLabel(QStringLiteral("Straddles the end"), &window);
        // Runs from 140 to 180 and so crosses the default section end at 160. It is not wholly
        // inside the section, which is why it must stay visible.
        straddling->setGeometry(230, 140, 80, 40);
        end = new QPushButton(QStringLiteral("Find"), &window);
        // The object name carries the control's number; SetSectionEnd(2000) refers to this button
        // by it.
        end->setObjectName(QStringLiteral("2000"));
        end->setGeometry(20, endTop, 100, 24);
        below = new QPushButton(QStringLiteral("Close"), &window);
        below->setGeometry(20, 220, 100, 24);
        header->SetSectionEnd(2000);
    }
};

TEST_F(CaptionsTest, FoldingHidesTheSectionAndMovesTheRestUp)
{
    FoldWindow fold;
    fold.header->SetNotifyMessage(0x8123);
    QSignalSpy notes(fold.header, &CSectionHeader::NotifyMessage);
    Gallery::Show(&fold.window);
    EXPECT_EQ(fold.header->GetSectionHeight(), 160 - 70 - 5);
    Gallery::Shot(&fold.window, QStringLiteral("section_unfolded"));

    QTest::mouseClick(fold.header, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(fold.header->IsCollapsed());
    // The section height checked above, 85: everything from the straddling label down shifts by
    // it, and the window shrinks by it.
    const int moved = 85;
    struct Expect {
        QWidget* widget;
        int top;
        bool visible;
    };
    // The hidden controls are not shifted by 85, which would put the first at -5. Both are parked
    // at the header's top, 50.
    const Expect folded[] = {
        {fold.above, 10, true},          {fold.first, 50, false},         {fold.second, 50, false},
        {fold.straddling, 140 - moved, true}, {fold.end, 160 - moved, true}, {fold.below, 220 - moved, true},
    };
    for (const Expect& e : folded) {
        EXPECT_EQ(e.widget->y(), e.top) << e.widget->metaObject()->className();
        EXPECT_EQ(e.widget->isVisible(), e.visible) << e.widget->metaObject()->className();
    }
    EXPECT_EQ(fold.window.height(), 260 - moved);
    Gallery::Shot(&fold.window, QStringLiteral("section_folded"));

    fold.header->Collapse();
    EXPECT_EQ(fold.end->y(), 160 - moved) << "folding twice folds once";

    QTest::mouseClick(fold.header, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(fold.header->IsCollapsed());
    // The folded controls shared the top 50, and adding 85 would give 135 for both. Getting 80 and
    // 110 back needs their old positions to be remembered.
    const Expect unfolded[] = {
        {fold.above, 10, true},  {fold.first, 80, true}, {fold.second, 110, true},
        {fold.straddling, 140, true}, {fold.end, 160, true}, {fold.below, 220, true},
    };
    for (const Expect& e : unfolded) {
        EXPECT_EQ(e.widget->y(), e.top) << e.widget->metaObject()->className();
        EXPECT_EQ(e.widget->isVisible(), e.visible) << e.widget->metaObject()->className();
    }
    EXPECT_EQ(fold.window.height(), 260);
    // Waits with the event loop running, and asserts the count so that the indexing below stays in
    // range. The second argument is 1 for folding and 0 for unfolding; the 0 at index 1 also shows
    // that the repeated Collapse() sent nothing.
    ASSERT_TRUE(RunEventsUntil([&] { return notes.count() == 2; }, 2000));
    EXPECT_EQ(notes.at(0).at(1).value<LPARAM>(), 1);
    EXPECT_EQ(notes.at(1).at(1).value<LPARAM>(), 0);
}

TEST_F(CaptionsTest, AnEmptySectionNeitherFoldsNorUnfoldsButStillNotifies)
{
    FoldWindow fold(75);
    fold.header->SetNotifyMessage(0x8124);
    QSignalSpy notes(fold.header, &CSectionHeader::NotifyMessage);
    Gallery::Show(&fold.window);
    EXPECT_EQ(fold.header->GetSectionHeight(), 0);
    QTest::mouseClick(fold.header, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(fold.header->IsCollapsed());
    EXPECT_TRUE(fold.first->isVisible());
    EXPECT_EQ(fold.window.height(), 260);
    ASSERT_TRUE(RunEventsUntil([&] { return notes.count() == 1; }, 2000));
    // The click still reports 1, the value for folding, although IsCollapsed() remains false; a
    // receiver cannot take the message as proof that controls moved.
    EXPECT_EQ(notes.at(0).at(1).value<LPARAM>(), 1);
}

TEST_F(CaptionsTest, AMissingEndControlMeasuresToTheBottomOfTheWindow)
{
    FoldWindow fold;
    // No control is named 4242, so the window's height of 260 stands in for the end control's top:
    // 260 - 70 - 5 = 185.
    fold.header->SetSectionEnd(4242);
    EXPECT_EQ(fold.header->GetSectionHeight(), 260 - 70 - 5);
}

TEST_F(CaptionsTest, CaptionsTakeTheirTextFromTheLanguageTable)
{
    QWidget window;
    // The number after the dollar sign picks the entry in the language table; the rest of the text
    // is what remains for a number without one.
    auto* caption = new CGradientStatic(QStringLiteral("$2001 Caption fallback"), &window);
    auto* header = new CSectionHeader(QStringLiteral("$2002 Label fallback"), &window);
    header->setGeometry(5, 40, 300, 18);
    GetAppLang().TranslateWindow(&window);
    EXPECT_EQ(caption->GetText(), QStringLiteral("Translated caption"));
    EXPECT_EQ(header->GetCaption(), QStringLiteral("Translated label"));
    Gallery::Show(&window);
    // The separator has to move when the text is translated. Its start is measured from the new
    // caption plus one space, so an advance of 90 pixels would put it at 106.
    EXPECT_EQ(header->Separator()->x(), 16 + QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("Translated label ")));
}

TEST_F(CaptionsTest, SeparatorStartsSixteenPixelsAfterTheCaption)
{
    for (bool themed : {true, false}) {
        // Set before the controls are built, so that each pass creates its own set under the theme
        // state being tested.
        ThemeApi::SetAppThemed(themed);
        QWidget window;
        auto* empty = new CSectionHeader(QString(), &window);
        empty->setGeometry(5, 5, 200, 18);
        auto* named = new CSectionHeader(QStringLiteral("Options"), &window);
        named->setGeometry(5, 30, 200, 18);
        // Without a caption the trailing space is not measured either, which leaves the bare 16
        // pixels.
        EXPECT_EQ(empty->Separator()->x(), 16);
        EXPECT_EQ(named->Separator()->x(), 16 + QFontMetrics(named->font()).horizontalAdvance(QStringLiteral("Options ")));
        auto* vertical = new CSeparatorLine(&window);
        vertical->setGeometry(210, 5, 6, 50);
        Gallery::Show(&window);
        Gallery::Shot(&window, themed ? QStringLiteral("separators_styled") : QStringLiteral("separators_flat"));
    }
}
} // namespace
