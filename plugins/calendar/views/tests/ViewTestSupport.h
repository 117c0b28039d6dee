#pragma once
// What the view tests share: the application with the English language lines, scripted
// boxes, plain painting (no themes), fixed display settings and a clean store with one layer.
#include "plugins/calendar/views/tests/TestGridView.h"

#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarDisplay.h"

#include "foundation/BCMenu.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QProcess>

#include <array>
#include <memory>

namespace ViewTest {

inline LanguageHost& Host()
{
    static LanguageHost* host = [] {
        DialogTest::Prepare();
        // Plain boxes: their fill is exactly the layer's colour.
        WriteRegInt(u"Setup_wyglad_dont_use_xp_theme", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        return new LanguageHost;
    }();
    return *host;
}

inline void ResetSettings()
{
    CalendarDisplaySettings& settings = DisplaySettings();
    settings = CalendarDisplaySettings{};
    settings.nFirstWeekDay = 1;
    settings.nStartHour = 8;
    settings.nEndHour = 18;
    SetBasicColor(settings.BasicColor);
}

// A record of the layer, shown, from start to end.
inline CAlarmEvent* AddItem(const GUID& layer, const QString& title, DATE start, DATE end)
{
    CAlarmEvent* item = CAlarmEventHolder::Instance().NewEvent(&layer);
    item->m_strTitle = title;
    item->m_tmStart.m_dt = start;
    item->m_tmEnd.m_dt = end;
    item->m_bUseEvent = 1;
    return item;
}

// The command anywhere in the menu, sub-menus included.
// The first page of a PDF as an image at dpi, rendered by pdftoppm.
inline QImage RenderPdf(const QString& pdf, int dpi)
{
    const QString stem = pdf + QStringLiteral("-page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

inline QAction* FindInMenu(const QMenu& menu, UINT id)
{
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            if (QAction* inner = FindInMenu(*action->menu(), id))
                return inner;
        } else if (!action->isSeparator() && BCMenu::CommandOf(action) == id) {
            return action;
        }
    }
    return nullptr;
}

// A test case with the store emptied, one layer "A", a parent window and scripted boxes.
class ViewCase : public testing::Test {
protected:
    void SetUp() override
    {
        Host();
        ResetSettings();
        StoreTest::Reset();
        ASSERT_TRUE(CAlarmEventHolder::Instance().NewLayer(StoreTest::InFolder(QStringLiteral("a.cal")),
                                                           QStringLiteral("A"), TRUE, &m_layer));
        DialogService::SetPresenter(&m_boxes);
        m_parent = std::make_unique<RecordingParent>();
        m_parent->resize(700, 800);
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        CCalendarWnd::SetCalendarWindows(nullptr, nullptr, nullptr, nullptr, nullptr);
        m_parent.reset();
        CAlarmEventHolder::Instance().Clear();
    }

    // A view of the mode on 2024-03-04 (a Monday), laid out at the size and painted once.
    TestGridView* MakeView(TestGridView::Mode mode, QSize size = {600, 700}, int id = 7)
    {
        auto* view = new TestGridView(mode, id, m_parent.get());
        view->resize(size);
        view->SetDate(At(2024, 3, 4));
        Repaint(view);
        return view;
    }
    // Five views made known as the calendar windows (day, week, multi-week, month, mini month).
    std::array<TestGridView*, 5> MakeCalendarWindows()
    {
        std::array<TestGridView*, 5> views{};
        for (int k = 0; k < 5; ++k)
            views[size_t(k)] = MakeView(TestGridView::timeline, {600, 700}, 10 + k);
        CCalendarWnd::SetCalendarWindows(views[0], views[1], views[2], views[3], views[4]);
        return views;
    }
    static QImage Repaint(TestGridView* view)
    {
        QImage image(view->size(), QImage::Format_ARGB32);
        view->render(&image);
        return image;
    }

    GUID m_layer{};
    ScriptedDialogPresenter m_boxes;
    std::unique_ptr<RecordingParent> m_parent;
};

} // namespace ViewTest
