// The calendar's balloons and addresses through the real common functions module.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "plugins/calendar/views/CalendarCommonFun.h"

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
QString Install()
{
    return QString::fromStdString(TestHome::Root()) + QStringLiteral("/install");
}

// Waits for the recording browser's lines (it runs as a process of its own).
QStringList RecordedLines(const QString& path, int count)
{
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
    ClearBalloonQueue();
    ShowBalloonTip(QStringLiteral("Dentist"), QStringLiteral("Monday 9:00"), QPoint(120, 340), 0, HWND(77),
                   CAL_BALLOON_OPTIONS, QString(), CAL_BALLOON_TIMEOUT_MS);
    const std::unique_ptr<CBalloonThreadInfo> balloon = TakeQueuedBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->title, QStringLiteral("Dentist"));
    EXPECT_EQ(balloon->content, QStringLiteral("Monday 9:00"));
    EXPECT_EQ(balloon->x, 120);
    EXPECT_EQ(balloon->y, 340);
    EXPECT_EQ(balloon->icon, 0);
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
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    ASSERT_TRUE(WriteRegString(u"", browser.fileName() + QStringLiteral(" \"%1\""), u"http\\shell\\open\\command", HKEY_CLASSES_ROOT));
    for (const char* refused : {"javascript:alert(1)", "file:///bin/sh", "http://example.com/;rm -rf ~", "x;rm -rf ~"})
        OpenUrlViaCommonFun(QString::fromUtf8(refused));
    OpenUrlViaCommonFun(QStringLiteral("http://example.com/a?b=1&c=2;d"));
    const QStringList lines = RecordedLines(record, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("1 http://example.com/a?b=1&c=2;d"));
}
