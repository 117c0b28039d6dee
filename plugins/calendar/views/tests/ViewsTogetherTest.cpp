// The views side by side: each one's context menu and view switching, a printout of each to
// PDF, and the screenshots of every view empty, busy, with a selection.
#include "plugins/calendar/views/tests/RealViewSupport.h"

#include "foundation/BCMenu.h"
#include "testsupport/TestHome.h"

#include <QMenu>
#include <QPrinter>
#include <QProcess>

using namespace ViewTest;

namespace {
// A pixel counts as ink when its lightness is below 200 on Qt's scale of 0 to 255, so white paper
// adds nothing and an image without pixels gives 0.
int InkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
    return inked;
}
} // namespace

class ViewsTogether : public RealViewCase {};

TEST_F(ViewsTogether, EachMenuGraysItsOwnViewAndSwitches)
{
    CAlarmEvent* item = AddItem(m_layer, QStringLiteral("meeting"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    // The commands stand in the same order as the first four views, so position v in this array
    // belongs to view v.
    const UINT own[4] = {ID_CAL_SWITCH_DAY, ID_CAL_SWITCH_WEEK, ID_CAL_SWITCH_MULTIWEEK, ID_CAL_SWITCH_MONTH};
    const auto views = Views();
    for (int k = 0; k < 5; ++k) {
        CCalendarWnd* view = views[size_t(k)];
        view->Refresh();
        BCMenu menu;
        view->BuildContextMenu(menu, nullptr);
        for (int v = 0; v < 4; ++v) {
            QAction* entry = FindInMenu(menu, own[v]);
            ASSERT_NE(entry, nullptr);
            // For k = 1 just the week entry must be gray. For k = 4 no v matches, so the fifth
            // view must offer all four switches enabled.
            EXPECT_EQ(entry->isEnabled(), v != k) << k << " " << v;
        }
        // With nothing under the click, the item commands are grayed.
        EXPECT_FALSE(FindInMenu(menu, ID_CAL_EDIT)->isEnabled());
        EXPECT_TRUE(FindInMenu(menu, ID_CAL_NEW_EVENT)->isEnabled());
    }
    BCMenu withItem;
    day->SelectEvent(item);
    day->BuildContextMenu(withItem, item);
    EXPECT_TRUE(FindInMenu(withItem, ID_CAL_EDIT)->isEnabled());

    // From the month to the day view at the selected date.
    month->SetDate(At(2024, 3, 20));
    // The month is shown first, so finding it hidden afterwards proves that the command did it.
    month->show();
    // Notes from the setup are dropped so that the count at the end covers the switch alone.
    m_parent->notes.clear();
    month->RunCommand(ID_CAL_SWITCH_DAY, nullptr, std::nullopt);
    // isVisibleTo asks whether the view would show if the parent did, so the check holds even
    // while the parent window itself is not on screen.
    EXPECT_TRUE(day->isVisibleTo(m_parent.get()));
    EXPECT_FALSE(month->isVisibleTo(m_parent.get()));
    EXPECT_EQ(Ymd(day->SelectedDate()), "2024-03-20");
    EXPECT_EQ(m_parent->Count(CAL_VIEW_DAY), 1);
}

TEST_F(ViewsTogether, EveryViewPrintsAndShowsItsStates)
{
    const QString folder = QString::fromStdString(TestHome::Root());
    const char* names[5] = {"day", "week", "multiweek", "month", "minimonth"};
    const auto views = Views();
    // These screenshots have to come before the items are added below, as the views are empty just
    // until then.
    for (int k = 0; k < 5; ++k) {
        CCalendarWnd* view = views[size_t(k)];
        view->Refresh();
        SaveScreenshot(view, QStringLiteral("%1-empty").arg(QLatin1String(names[k])));
    }
    // Days run from 4 to 8 March and start hours from 8 to 16. Item 13 lands on 7 March, 12:00 to
    // 13:00. As 5 and 9 share no factor, no two of the 20 items get the same slot.
    for (int d = 0; d < 20; ++d)
        AddItem(m_layer, QStringLiteral("item %1").arg(d), At(2024, 3, 4 + d % 5, 8 + d % 9), At(2024, 3, 4 + d % 5, 9 + d % 9));
    AddItem(m_layer, QStringLiteral("holiday"), At(2024, 3, 5), At(2024, 3, 7))->m_bEventLastsAllDay = TRUE;
    for (int k = 0; k < 5; ++k) {
        CCalendarWnd* view = views[size_t(k)];
        view->Refresh();
        // The fifth view is printed like the others but gets no busy or selected picture.
        if (k < 4) {
            SaveScreenshot(view, QStringLiteral("%1-busy").arg(QLatin1String(names[k])));
            view->SelectEvent(CAlarmEventHolder::Instance().GetEvent(0));
            SaveScreenshot(view, QStringLiteral("%1-selected").arg(QLatin1String(names[k])));
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder + QStringLiteral("/%1.pdf").arg(QLatin1String(names[k]));
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(view->PrintOn(printer)) << names[k];
        const QImage page = RenderPdf(pdf, 40);
        ASSERT_FALSE(page.isNull()) << names[k];
        // A successful PrintOn could still leave a blank page, so the rendered page must also
        // carry a minimum of ink.
        EXPECT_GT(InkedPixels(page), 200) << names[k];
    }
}
