// Without a working common functions module (a process of its own: a module once loaded stays
// loaded), the user is told once and balloons silently do not appear.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "modules/clients/ComModuleClients.h"

#include "foundation/BalloonQueue.h"
#include "foundation/CLang.h"
#include "testsupport/TestHome.h"

#include <QDir>

using namespace ViewTest;

TEST(CalendarBrokenModule, TheUserIsToldOncePerProcess)
{
    Host();
    // The repair's box speaks the program's own language file.
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    const QString install = QString::fromStdString(TestHome::Root()) + QStringLiteral("/empty-install");
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/COM_modules")));
    ASSERT_TRUE(WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ScriptedDialogPresenter boxes;
    DialogService::SetPresenter(&boxes);
    boxes.AnswerNextBox(IDNO);
    ClearBalloonQueue();
    for (int k = 0; k < 3; ++k)
        ShowBalloonTip(QStringLiteral("t"), QStringLiteral("x"), QPoint(1, 1), 0, 0, CAL_BALLOON_OPTIONS, QString(),
                       CAL_BALLOON_TIMEOUT_MS);
    DialogService::SetPresenter(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].contains(Host().Lang().GetText(1472))) << boxes.Shown()[0].toStdString();
    EXPECT_EQ(TakeQueuedBalloon(), nullptr);
}
