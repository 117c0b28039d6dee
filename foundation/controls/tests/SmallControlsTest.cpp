// The pie progress, the completing combo, the font chooser, the remembered entries of a
// combo and the resizable sheet.
#include "ControlsGallery.h"
#include "foundation/CComboHistory.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CAutoCompleteComboBox.h"
#include "foundation/controls/CFontPreviewCombo.h"
#include "foundation/controls/CPieProgress.h"
#include "foundation/controls/CResizablePage.h"
#include "foundation/controls/CResizableSheet.h"
#include "platform/WideText.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// Exercises small widgets on real windows: a progress pie, an auto-completing combo, a font combo
// with a measured-width cache, a combo history and a sheet of pages. Tests send key and mouse
// events or call the widgets directly, then compare state, while Gallery::Shot takes pictures
// along the way. Painting and popups depend on the event loop, so such tests run it until a
// condition holds or a time limit passes. The font, history and sheet tests also go through the
// registry under the current user, where one step reads what an earlier one stored.
class SmallControlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Gallery::Prepare(); }
};

// Counts paint events before passing them on, so a test can tell whether a position change led to
// a repaint while the pie still draws normally.
class CountingPie : public CPieProgress {
public:
    using CPieProgress::CPieProgress;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CPieProgress::paintEvent(event);
    }
};

TEST_F(SmallControlsTest, PieClampsAndRepaintsOncePerTwoPercent)
{
    QWidget window;
    auto* pie = new CountingPie(&window);
    pie->setGeometry(5, 5, 40, 40);
    Gallery::Show(&window);
    // The condition is never true, so this just runs events for 50 ms. The paints caused by
    // showing the window must be over before counting starts.
    RunEventsUntil([] { return false; }, 50);
    struct Step {
        int position;
        bool repaints;
    };
    // A repaint is due only when the two-percent step changes. Positions 1 to 5 fall into steps 0,
    // 1, 1, 2 and 2, so 2 and 4 repaint while 1, 3 and 5 do not.
    const Step steps[] = {{1, false}, {2, true}, {3, false}, {4, true}, {5, false}, {100, true}, {0, true}};
    for (const Step& step : steps) {
        const int before = pie->paints;
        EXPECT_TRUE(pie->SetPos(step.position));
        // An expected paint may arrive late and is waited for. An unwanted one cannot be waited
        // for, so the other branch handles pending events twice and requires the count to stand
        // still.
        if (step.repaints)
            EXPECT_TRUE(RunEventsUntil([&] { return pie->paints > before; }, 2000)) << step.position;
        else {
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(pie->paints, before) << step.position;
        }
    }
    // An out-of-range position returns false but still takes effect, clamped to 100.
    EXPECT_FALSE(pie->SetPos(150));
    EXPECT_EQ(pie->GetPos(), 100);
    EXPECT_EQ(CPieProgress::StepOf(1, 100), 0);
    EXPECT_EQ(CPieProgress::StepOf(2, 100), 1);
    // A range of zero must give step 0 and not divide by it.
    EXPECT_EQ(CPieProgress::StepOf(5, 0), 0);
}

// The points run along straight lines between the middles of the sides, not along an ellipse: in a
// 100 by 60 box, 0.125 gives (25, 15), halfway between (0, 30) and (50, 0). Fractions above 1 stop
// at the end: 1.5 gives (0, 30), whereas wrapping round would give (100, 30).
TEST_F(SmallControlsTest, RadialPointRunsClockwiseFromNineOClock)
{
    struct Case {
        double f;
        QPoint expected;
    };
    const Case cases[] = {{0, {0, 30}},      {0.125, {25, 15}}, {0.25, {50, 0}},  {0.375, {75, 15}}, {0.5, {100, 30}},
                          {0.625, {75, 45}}, {0.75, {50, 60}},  {0.875, {25, 45}}, {1, {0, 30}},     {1.5, {0, 30}}};
    for (const Case& c : cases)
        EXPECT_EQ(CPieProgress::RadialPoint(c.f, 100, 60), c.expected) << c.f;
}

TEST_F(SmallControlsTest, PieGalleryAndClick)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    std::vector<CPieProgress*> pies;
    for (int position : {0, 13, 25, 50, 62, 75, 90, 100}) {
        auto* pie = new CPieProgress(&window);
        pie->SetTextStyle(position == 62 ? CPieProgress::TEXT_PERCENT : CPieProgress::TEXT_NONE_WIDE);
        pie->setFixedSize(position == 62 ? 70 : 44, 44);
        pie->SetPos(position);
        row->addWidget(pie);
        pies.push_back(pie);
    }
    Gallery::Show(&window);
    Gallery::Shot(&window, QStringLiteral("pies"));
    // Index 3 is the pie at 50 percent. Press and release are sent apart so that the pressed look
    // can be captured in between, and the pair must count as one click.
    QSignalSpy clicks(pies[3], &QAbstractButton::clicked);
    QTest::mousePress(pies[3], Qt::LeftButton, {}, QPoint(20, 20));
    Gallery::Shot(pies[3], QStringLiteral("pie_pressed"));
    QTest::mouseRelease(pies[3], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SmallControlsTest, AutoCompleteCompletesUntilBackspace)
{
    QWidget window;
    auto* combo = new CAutoCompleteComboBox(&window);
    combo->addItems({QStringLiteral("Anna Smith"), QStringLiteral("andrew@example.com"), QStringLiteral("Bob")});
    combo->setGeometry(5, 5, 250, 28);
    // Adding items to an empty combo makes the first one current and puts its text in the edit
    // field, so the field is cleared before typing.
    combo->setEditText(QString());
    Gallery::Show(&window);
    QLineEdit* edit = combo->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("an"));
    // Matching ignores case and takes the first fitting item, whose spelling replaces the typed
    // letters. The added part is selected from position 2, so the next key types over it.
    EXPECT_EQ(edit->text(), QStringLiteral("Anna Smith"));
    EXPECT_EQ(edit->selectionStart(), 2);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("na Smith"));
    EXPECT_EQ(combo->currentIndex(), 0);
    Gallery::Shot(&window, QStringLiteral("autocomplete_completed"));
    // Backspace removes the selected tail and must not complete again, otherwise the user could
    // never shorten the text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("An"));
    EXPECT_FALSE(edit->hasSelectedText());
    // Typing resumes completion: "And" no longer fits the first item, so the second one is filled
    // in with its own lower-case spelling.
    QTest::keyClick(edit, Qt::Key_D);
    EXPECT_EQ(edit->text(), QStringLiteral("andrew@example.com"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("rew@example.com"));
    // Delete drops the completed tail and leaves "and". The following x matches no item, so the
    // text stays as typed with nothing selected.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("andx"));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(SmallControlsTest, FontCacheIsUsedWhileItMatchesAndRebuiltWhenFontsChange)
{
    const QString key = QString::fromUtf16(CALVORO_MAIN_KEY);
    CFontPreviewCombo combo;
    const QString valueName = combo.CacheValueName();
    EXPECT_EQ(valueName, QStringLiteral("#FontComboCache_2_16_abcdeABCDE"));
    const DWORD check = CFontPreviewCombo::FaceListCheck(combo.logicalDpiY(), QFontDatabase::families());
    // Both helpers go to the registry on each call, so the test sees the combo's own writes and
    // can plant entries behind its back.
    const auto cached = [&] { return GetRegString(Wide(valueName), Wide(key), HKEY_CURRENT_USER); };
    const auto store = [&](const QString& text) { WriteRegString(Wide(valueName), text, Wide(key), HKEY_CURRENT_USER); };

    // An empty entry cannot match, which forces the first initialisation to measure the fonts and
    // write its result.
    store(QString());
    combo.InitWithGlyphs(QImage(), key, HKEY_CURRENT_USER);
    ASSERT_GT(combo.count(), 0);
    EXPECT_GT(combo.WidestName(), 0);
    const QString measured = QStringLiteral("%1|%2|%3").arg(combo.WidestName()).arg(combo.WidestSample()).arg(check);
    EXPECT_EQ(cached(), measured);

    // The check number is the right one but the widths are invented, so 777 and 888 can only have
    // come from the cache.
    store(QStringLiteral("777|888|%1").arg(check));
    combo.InitWithGlyphs(QImage(), key, HKEY_CURRENT_USER);
    EXPECT_EQ(combo.WidestName(), 777) << "a matching cache saves the measuring";
    EXPECT_EQ(combo.WidestSample(), 888);

    // Three ways for an entry to be unusable: a check number off by one, a missing third field and
    // text instead of numbers. Each must lead to a new measurement that overwrites the entry.
    for (const QString& stale : {QStringLiteral("777|888|%1").arg(check + 1), QStringLiteral("777|888"), QStringLiteral("a|b|c")}) {
        store(stale);
        combo.InitWithGlyphs(QImage(), key, HKEY_CURRENT_USER);
        EXPECT_EQ(cached(), measured) << stale.toStdString();
        EXPECT_NE(combo.WidestName(), 777);
    }
    combo.SetPreviewStyle(CFontPreviewCombo::NAME_ONLY);
    store(QStringLiteral("1|1|1"));
    combo.InitWithGlyphs(QImage(), key, HKEY_CURRENT_USER);
    EXPECT_EQ(combo.WidestName(), 0) << "styles without a sample column measure nothing";
}

TEST_F(SmallControlsTest, DroppedCombosInTheGallery)
{
    QImage glyphs(30, 12, QImage::Format_RGB32);
    glyphs.fill(Qt::white);
    // Draws a stand-alone test glyph, a dark blue T on white: a bar over columns 2 to 11 and,
    // below, a stem in column 7.
    for (int x = 2; x < 12; ++x)
        for (int y = 1; y < 4; ++y)
            glyphs.setPixel(x, y, qRgb(0, 0, 160));
    for (int y = 1; y < 11; ++y)
        glyphs.setPixel(7, y, qRgb(0, 0, 160));
    QWidget window;
    auto* fonts = new CFontPreviewCombo(&window);
    fonts->InitWithGlyphs(glyphs, QString::fromUtf16(CALVORO_MAIN_KEY), HKEY_CURRENT_USER);
    fonts->setGeometry(5, 5, 320, 28);
    window.resize(340, 60);
    Gallery::Show(&window);
    Gallery::Shot(&window, QStringLiteral("font_combo_closed"));
    fonts->showPopup();
    // The list opens in a window of its own, so both the wait and the picture need the view's
    // top-level window and not the combo's.
    QWidget* popup = fonts->view()->window();
    ASSERT_TRUE(RunEventsUntil([&] { return popup->isVisible(); }, 2000));
    EXPECT_GE(fonts->view()->width(), fonts->DropDownWidth());
    Gallery::Shot(popup, QStringLiteral("font_combo_dropped"));
    fonts->hidePopup();

    auto* history = new CAutoCompleteComboBox(&window);
    history->addItems({QStringLiteral("alpha@example.com"), QStringLiteral("beta@example.com")});
    history->setGeometry(5, 5, 320, 28);
    // Both combos share the same place in the window, so the first makes way for the second.
    fonts->hide();
    history->showPopup();
    ASSERT_TRUE(RunEventsUntil([&] { return history->view()->window()->isVisible(); }, 2000));
    Gallery::Shot(history->view()->window(), QStringLiteral("autocomplete_dropped"));
    history->hidePopup();
}

TEST_F(SmallControlsTest, HistoryFillsTheComboAndMovesTheCurrentTextToTheFront)
{
    const QString key = QString::fromUtf16(CALVORO_MAIN_KEY) + QStringLiteral("\\GalleryHistory");
    CComboHistory history(QStringLiteral("Hist_"), key, 10);
    QComboBox combo;
    combo.setEditable(true);
    // Entries are kept newest first, so adding one, two and three reads back in reverse.
    for (const char* text : {"one", "two", "three"}) {
        combo.setEditText(QString::fromLatin1(text));
        history.AddCurrent(&combo, TRUE);
    }
    EXPECT_EQ(history.Entries(), (QStringList{"three", "two", "one"}));
    EXPECT_EQ(combo.count(), 3);
    // Using an old entry again moves it: three, two, one becomes one, three, two, and the combo
    // still holds three items.
    combo.setEditText(QStringLiteral("one"));
    history.AddCurrent(&combo, TRUE);
    EXPECT_EQ(history.Entries(), (QStringList{"one", "three", "two"}));
    EXPECT_EQ(combo.count(), 3) << "the third entry moves without a second copy";
    // An empty text is not remembered, so the size stays at three.
    combo.setEditText(QString());
    history.AddCurrent(&combo, TRUE);
    EXPECT_EQ(history.Entries().size(), 3);

    // Refilling replaces the list but must not discard what the user has typed so far.
    combo.setEditText(QStringLiteral("typed but not chosen"));
    history.FillCombo(&combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("typed but not chosen"));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, (QStringList{"one", "three", "two"}));
}

// A page whose consent to being left is set by the test through valid, and which counts its
// activations in shown.
class GuardedPage : public CResizablePage {
public:
    using CResizablePage::CResizablePage;
    bool valid = true;
    int shown = 0;
    BOOL OnSetActive() override
    {
        ++shown;
        return TRUE;
    }
    BOOL OnKillActive() override { return valid ? TRUE : FALSE; }
};

TEST_F(SmallControlsTest, SheetKeepsItsPlacementAndAskesPagesBeforeLeaving)
{
    // Declared outside the block because the first sheet must be gone before its size is compared
    // with that of the second.
    QRect placed;
    {
        CResizableSheet sheet(QStringLiteral("Gallery sheet"));
        auto* general = new GuardedPage(QStringLiteral("General"));
        new QLabel(QStringLiteral("The first page"), general);
        auto* advanced = new GuardedPage(QStringLiteral("Advanced"));
        EXPECT_EQ(sheet.AddPage(general), 0);
        EXPECT_EQ(sheet.AddPage(advanced), 1);
        sheet.EnablePlacement(QStringLiteral("POS_GallerySheet"));
        Gallery::Show(&sheet);
        EXPECT_EQ(general->shown, 1);
        // A page that refuses to be left makes SetActivePage return false and keeps index 0. Once
        // it agrees, the same call succeeds and activates the second page once.
        general->valid = false;
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        general->valid = true;
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(advanced->shown, 1);
        sheet.setGeometry(60, 70, 420, 300);
        // Read back from the sheet rather than taken from the request, since a widget's size
        // limits may alter what was asked for.
        placed = sheet.geometry();
        Gallery::Shot(&sheet, QStringLiteral("resizable_sheet"));
        sheet.hide();
    }
    EXPECT_FALSE(GetRegString(u"POS_GallerySheet", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).isEmpty());
    CResizableSheet again(QStringLiteral("Gallery sheet"));
    again.AddPage(new CResizablePage(QStringLiteral("General")));
    again.EnablePlacement(QStringLiteral("POS_GallerySheet"));
    Gallery::Show(&again);
    // Both sheets use the same placement name, so the new one takes over the saved size. Only the
    // size is compared, not the position.
    EXPECT_EQ(again.geometry().size(), placed.size());
}
} // namespace
