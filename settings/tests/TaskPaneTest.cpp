// The task pane: built from a menu, its colours, pictures, hot tracking, collapsing and
// scrolling, used with the mouse.
#include "settings/CWndDirectUI.h"

#include "foundation/SystemColors.h"
#include "settings/CDirectUIItem.h"
#include "settings/ToolbarImages.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

class TaskPane : public testing::Test {
protected:
    void SetUp() override { SettingsTest::Prepare(); }
};

// LightenColor adds to each component the given share of its distance to 255 and drops the
// fraction. At 0.4, 128 gains 50.8 and becomes 178, 0 becomes 102 and 255 stays. At 0.15, 10
// becomes 46 (from 46.75). A share of 1.0 gives white; zero, a negative share or one above 1
// returns the colour unchanged.
TEST_F(TaskPane, LighteningMovesEachComponentTowardsWhite)
{
    struct Case {
        COLORREF colour;
        double fraction;
        COLORREF expected;
    };
    const Case cases[] = {
        {RGB(0, 128, 255), 0.4, RGB(102, 178, 255)},
        {RGB(0, 128, 255), 1.0, RGB(255, 255, 255)},
        {RGB(0, 128, 255), 1.5, RGB(0, 128, 255)},
        {RGB(0, 128, 255), 0.0, RGB(0, 128, 255)},
        {RGB(0, 128, 255), -0.2, RGB(0, 128, 255)},
        {RGB(10, 20, 30), 0.15, RGB(46, 55, 63)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightenColor(c.colour, c.fraction), c.expected) << c.fraction;
}

// The menu mixes what must become a group (a sub-menu, even an empty one) with what must be
// skipped: plain items on the top level and separators on either level.
TEST_F(TaskPane, BuildsOneGroupPerSubMenuWithALinkPerItem)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Plain item"))->setData(1);
    QMenu* first = menu.addMenu(QStringLiteral("First group"));
    // The part after the tab is the shortcut text of a menu item; the link must show only "One".
    first->addAction(QStringLiteral("One\tF7"))->setData(11);
    first->addSeparator();
    first->addAction(QStringLiteral("Two"))->setData(12);
    menu.addSeparator();
    menu.addMenu(QStringLiteral("Empty group"));
    menu.addAction(QStringLiteral("Another plain item"))->setData(2);

    CWndDirectUI pane;
    // This group must be gone after the build: the count below is 2, not 3.
    pane.AddGroup(QStringLiteral("replaced"));
    ASSERT_TRUE(pane.BuildFromMenu(&menu));
    ASSERT_EQ(pane.GetGroupCount(), 2);
    EXPECT_EQ(pane.GetGroup(0)->GetCaption(), QStringLiteral("First group"));
    ASSERT_EQ(pane.GetGroup(0)->Items().size(), 2u);
    EXPECT_EQ(pane.GetGroup(0)->Items()[0]->GetText(), QStringLiteral("One"));
    EXPECT_EQ(pane.GetGroup(0)->Items()[0]->CommandId(), 11);
    // No image list has been set yet, so a link has no picture, which is -1.
    EXPECT_EQ(pane.GetGroup(0)->Items()[0]->ImageIndex(), -1);
    EXPECT_EQ(pane.GetGroup(0)->Items()[1]->CommandId(), 12);
    EXPECT_EQ(pane.GetGroup(1)->GetCaption(), QStringLiteral("Empty group"));
    EXPECT_TRUE(pane.GetGroup(1)->Items().empty());
    EXPECT_EQ(pane.GetGroup(2), nullptr);
    EXPECT_EQ(pane.GetGroup(-1), nullptr);

    // A null menu is refused before the old groups are dropped, so both are still there
    // afterwards.
    EXPECT_FALSE(pane.BuildFromMenu(nullptr));
    EXPECT_EQ(pane.GetGroupCount(), 2);
    // The item lives on the stack, so it must stay the caller's: AddItem has to refuse the unknown
    // group 7 without taking it over.
    CDirectUIItem orphan(QStringLiteral("orphan"), 5);
    EXPECT_FALSE(pane.AddItem(7, &orphan));
}

TEST_F(TaskPane, LinksTakeTheToolbarPictureOfTheirCommand)
{
    CWndDirectUI pane;
    const int group = pane.AddGroup(QStringLiteral("Group"));
    struct Case {
        int command;
        int image;
    };
    // The toolbar's first picture (the plug-ins command) is taken for "no picture".
    const Case cases[] = {{33012, -1}, {33006, 2}, {33010, 11}, {33019, 12}, {32996, -1}};
    // The links are added before the pictures are loaded, so SetImageList itself must look up the
    // picture of links already there.
    for (const Case& c : cases)
        pane.AddItem(group, new CDirectUIItem(QString::number(c.command), c.command));
    ASSERT_TRUE(pane.SetImageList(TOOLBAR_SETTINGS));
    EXPECT_EQ(pane.Images().size(), 13);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pane.GetGroup(group)->Items()[i]->ImageIndex(), cases[i].image) << cases[i].command;

    // An unknown toolbar is refused and the 13 pictures loaded before stay in use.
    EXPECT_FALSE(pane.SetImageList(999));
    EXPECT_EQ(pane.Images().size(), 13);
}

// The steps build on each other: scroll position, hot link and collapsed state carry over from one
// block to the next, so their order matters.
TEST_F(TaskPane, MouseTracksClicksAndCollapses)
{
    // The window owns the pane. Its height of 200 is chosen to be too small for two open groups
    // and enough for two collapsed ones.
    QWidget window;
    window.resize(260, 200);
    auto* pane = new CWndDirectUI(&window);
    pane->setGeometry(0, 0, 250, 200);
    const int first = pane->AddGroup(QStringLiteral("Common settings"));
    for (int i = 0; i < 4; ++i)
        pane->AddItem(first, new CDirectUIItem(QStringLiteral("Link %1").arg(i), 100 + i));
    const int second = pane->AddGroup(QStringLiteral("E-mail checker settings"));
    for (int i = 0; i < 5; ++i)
        pane->AddItem(second, new CDirectUIItem(QStringLiteral("Mail link %1").arg(i), 200 + i));
    auto* disabled = new CDirectUIItem(QStringLiteral("Disabled link"), 300);
    pane->AddItem(second, disabled);
    // Enable tells whether the state changed: the first call disables the link, the second finds
    // it disabled already.
    EXPECT_TRUE(disabled->Enable(FALSE));
    EXPECT_FALSE(disabled->Enable(FALSE));
    pane->SetImageList(TOOLBAR_SETTINGS);
    window.show();
    QSignalSpy commands(pane, &CWndDirectUI::commandPosted);

    // Ten links are taller than the pane: it scrolls.
    ASSERT_TRUE(pane->ScrollBar()->isVisible());

    // A disabled link is never hot and sends nothing.
    SettingsTest::ClickLink(pane, 300);
    EXPECT_EQ(pane->HotItem(), nullptr);
    EXPECT_FALSE(disabled->IsHot());
    EXPECT_EQ(commands.count(), 0);

    // An enabled one turns hot under the mouse and sends its command once clicked.
    CDirectUIItem* link = SettingsTest::FindLink(pane, 101);
    SettingsTest::MoveMouse(pane, link->HitRect().center());
    EXPECT_EQ(pane->HotItem(), link);
    EXPECT_TRUE(link->IsHot());
    DialogTest::SaveScreenshot(&window, QStringLiteral("task_pane_hot"));
    SettingsTest::ClickLink(pane, 101);
    // Exactly one command: neither the click on the disabled link nor the mere hover over this one
    // has sent any.
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toInt(), 101);
    // Moving off the link leaves it.
    SettingsTest::MoveMouse(pane, QPoint(2, 2));
    EXPECT_EQ(pane->HotItem(), nullptr);
    EXPECT_FALSE(link->IsHot());

    // Collapsing both groups fits them into the pane: the scroll bar goes.
    for (int group : {second, first}) {
        // The rectangle is read anew in each round, because collapsing a group changes the layout
        // and can change the scroll range.
        const QRect caption = pane->GetGroup(group)->CaptionHitRect();
        // Caption rectangles are in the coordinates of the whole content, clicks in those of the
        // pane, so the scroll offset is taken off. With the bar at 40, a caption centred at y 150
        // is clicked at y 110; without a bar the offset is 0.
        SettingsTest::Click(pane, caption.center() - QPoint(0, pane->ScrollBar()->isVisible() ? pane->ScrollBar()->value() : 0));
        EXPECT_TRUE(pane->GetGroup(group)->IsCollapsed());
    }
    EXPECT_FALSE(pane->ScrollBar()->isVisible());
    // Links of a collapsed group cannot be reached.
    SettingsTest::MoveMouse(pane, link->HitRect().center());
    EXPECT_EQ(pane->HotItem(), nullptr);
    DialogTest::SaveScreenshot(&window, QStringLiteral("task_pane_collapsed"));

    // Expanding both again brings it back.
    for (int group : {first, second})
        SettingsTest::Click(pane, pane->GetGroup(group)->CaptionHitRect().center());
    EXPECT_FALSE(pane->GetGroup(first)->IsCollapsed());
    EXPECT_TRUE(pane->ScrollBar()->isVisible());
}

} // namespace
