// The calendar's balloons and addresses through the real common functions module.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "modules/clients/ComModuleClients.h"

#include "modules/clients/ComModuleClients.h"
#include "modules/common/ICommonFun.h"

#include "foundation/BalloonQueue.h"
#include "platform/Registry.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace ViewTest;

namespace {
// The folder both fixtures write as PATH in the registry; it lies under the test home, so the
// module and the fake browser stay out of a real installation.
QString Install()
{
    return QString::fromStdString(TestHome::Root()) + QStringLiteral("/install");
}

// Waits for the recording browser's lines (it runs as a process of its own).
QStringList RecordedLines(const QString& path, int count)
{
    // Up to 100 rounds of 50 ms, so about five seconds, ending early once count lines are there.
    // The file is read whole each round. When time runs out the list comes back short or empty, so
    // callers check its size.
    QStringList lines;
    for (int i = 0; i < 100 && lines.size() < count; ++i) {
        QThread::msleep(50);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}
} // namespace

class CalendarCommonFun : public testing::Test {
protected:
    // Builds an install folder with the module in COM_modules and points PATH at it before the
    // test runs. QFile::copy never overwrites, so a module already there is kept.
    static void SetUpTestSuite()
    {
        Host();
        ASSERT_TRUE(QDir().mkpath(Install() + QStringLiteral("/COM_modules")));
        QFile::copy(QStringLiteral(TESSELIN_MODULE), Install() + QStringLiteral("/COM_modules/Tesselin.dll"));
        ASSERT_TRUE(WriteRegString(u"PATH", Install(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
};

TEST_F(CalendarCommonFun, BalloonReachesTheQueueAndAddressesAreChecked)
{
    // Balloons left by earlier calls would otherwise be taken first.
    ClearBalloonQueue();
    // HWND(77) is just a value to recognise; it has to come back unchanged as the balloon's
    // parent.
    ShowBalloonTip(QStringLiteral("Dentist"), QStringLiteral("Monday 9:00"), QPoint(120, 340), 0, HWND(77),
                   CAL_BALLOON_OPTIONS, QString(), CAL_BALLOON_TIMEOUT_MS);
    const std::unique_ptr<CBalloonThreadInfo> balloon = TakeQueuedBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title, QStringLiteral("Dentist"));
    EXPECT_EQ(balloon->content, QStringLiteral("Monday 9:00"));
    EXPECT_EQ(balloon->x, 120);
    EXPECT_EQ(balloon->y, 340);
    EXPECT_EQ(balloon->icon, 0);
    // Options and timeout are compared with plain numbers, so a change to either constant fails
    // here.
    EXPECT_EQ(balloon->options, 6271u);
    EXPECT_EQ(balloon->timeoutMs, 10000);
    EXPECT_EQ(balloon->parent, HWND(77));
    EXPECT_TRUE(balloon->url.isEmpty());

    const QString record = Install() + QStringLiteral("/browser-record");
    QFile browser(Install() + QStringLiteral("/browser"));
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    browser.write(QStringLiteral("#!/bin/sh\necho \"$# $1\" >> '%1'\n").arg(record).toUtf8());
    browser.close();
    browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The command registered for http names the script, with a quoted %1 left in place for the
    // address.
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    ASSERT_TRUE(WriteRegString(u"", browser.fileName() + QStringLiteral(" \"%1\""), u"http\\shell\\open\\command", HKEY_CLASSES_ROOT));
    // Two other schemes, an http address with a space in it and a text with no scheme. They go
    // first; the checks below then want exactly one line, the accepted address's.
    for (const char* refused : {"javascript:alert(1)", "file:///bin/sh", "http://example.com/;rm -rf ~", "x;rm -rf ~"})
        OpenUrlViaCommonFun(QString::fromUtf8(refused));
    OpenUrlViaCommonFun(QStringLiteral("http://example.com/a?b=1&c=2;d"));
    const QStringList lines = RecordedLines(record, 1);
    ASSERT_EQ(lines.size(), 1);
    // The leading 1 is the argument count: & and ; inside the address did not break it up.
    EXPECT_EQ(lines[0], QStringLiteral("1 http://example.com/a?b=1&c=2;d"));
}

// Resting on an item shows one balloon; resting again on the same item shows none; another
// item shows its own.
class HoverBalloon : public ViewCase {};

TEST_F(HoverBalloon, OneBalloonPerItemRestedOn)
{
    // ViewCase does not run the suite set-up of CalendarCommonFun, so PATH is written here.
    ASSERT_TRUE(WriteRegString(u"PATH", Install(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    const auto views = MakeCalendarWindows();
    // Only the week view is shown (the mini month would lie on top of it).
    for (TestGridView* other : views)
        other->hide();
    TestGridView* view = views[1];
    view->show();
    m_parent->show();
    CAlarmEvent* dentist = AddItem(m_layer, QStringLiteral("Dentist"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CAlarmEvent* lunch = AddItem(m_layer, QStringLiteral("Lunch"), At(2024, 3, 4, 12), At(2024, 3, 4, 13));
    (void)lunch;
    view->Refresh();
    Repaint(view);
    ClearBalloonQueue();
    // 9:30 is the middle of the Dentist item, and x 50 lies in the first day's column.
    const QPoint onDentist(50, view->YOf(9, 30));
    // TrackMouse comes before ShowHoverBalloon, since it sets the item under the cursor and the
    // point the rest is compared with.
    ASSERT_TRUE(view->TrackMouse(onDentist));
    ASSERT_EQ(view->HoverEvent(), dentist);
    view->ShowHoverBalloon(view->mapToGlobal(onDentist));
    std::unique_ptr<CBalloonThreadInfo> balloon = TakeQueuedBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title, QStringLiteral("Dentist"));
    EXPECT_EQ(balloon->options, DWORD(CAL_BALLOON_OPTIONS));
    EXPECT_EQ(balloon->timeoutMs, CAL_BALLOON_TIMEOUT_MS);
    EXPECT_EQ(balloon->parent, view->Handle());
    EXPECT_EQ(QPoint(balloon->x, balloon->y), view->mapToGlobal(onDentist));

    // Moving within the same item asks for no second balloon.
    const QPoint stillDentist(60, view->YOf(9, 40));
    view->TrackMouse(stillDentist);
    view->ShowHoverBalloon(view->mapToGlobal(stillDentist));
    EXPECT_EQ(TakeQueuedBalloon(), nullptr);

    // A cursor that moved on since the rest began shows nothing; resting on another item does.
    const QPoint onLunch(50, view->YOf(12, 30));
    view->TrackMouse(onLunch);
    // The rest point is 3 pixels off the last tracked one. That alone holds the balloon back,
    // although Lunch has not had one yet.
    view->ShowHoverBalloon(view->mapToGlobal(onLunch + QPoint(3, 0)));
    EXPECT_EQ(TakeQueuedBalloon(), nullptr);
    // Tracked and rested on at the same point, Lunch now gets its balloon, so the refused try did
    // not use it up.
    view->TrackMouse(onLunch);
    view->ShowHoverBalloon(view->mapToGlobal(onLunch));
    balloon = TakeQueuedBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title, QStringLiteral("Lunch"));
}
