// The suite's start-up program: the autostart entry, the shortcuts and the mail link
// handler call it. It makes sure the user's data folder exists and starts the main
// program from its own folder with "--start2"; a running copy wakes up instead.
//
// Started by the autostart entry (which passes --autostart), it first waits the seconds in
// "_DELAY_LAUNCH_TIME" while "_DELAY_LAUNCH_ENABLED" is 1, so that the desktop can settle
// after log-on; every other start goes ahead at once.
//
// An update that waits for the install folder (replacement files, or files that Upgrade
// staged) is installed first by the helper's update mode, so the new version starts.
//
// As the desktop's mailto handler it gets the link: once the main program's window is up
// (started or woken), the link goes into the compose-request block and the window is told.
#include "install/common/UpdateTrigger.h"

#include "foundation/ComposeRequestBlock.h"
#include "foundation/DataFolders.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {
// How long a starting main program may take to put its window up.
constexpr int kMainWindowWaitMs = 60000;
constexpr int kMainWindowPollMs = 100;

void WaitAfterLogOn()
{
    if (ReadRegInt(u"_DELAY_LAUNCH_ENABLED", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 1)
        return;
    const int seconds = ReadRegInt(u"_DELAY_LAUNCH_TIME", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (seconds > 0)
        QThread::sleep(static_cast<unsigned long>(seconds));
}
// The first "mailto:" argument (any case), or an empty text.
QString MailtoArgument()
{
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
            return argument;
    }
    return QString();
}

// Hands the link to the main program's window once it is up; false when no window came up
// in time or the block could not be written.
bool HandOverComposeRequest(const QString& link)
{
    for (int waited = 0; waited <= kMainWindowWaitMs; waited += kMainWindowPollMs) {
        const auto window =
            static_cast<HWND>(GetRegString(u"HWND", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toUInt());
        if (window != 0 && IsWindow(window))
            return ComposeRequestBlock::Write(ToSystemCodePage(link)) && PostMessage(window, WM_COMPOSE_REQUEST, 0, 0);
        QThread::msleep(kMainWindowPollMs);
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--autostart")))
        WaitAfterLogOn();
    const QString dataFolder = QString::fromUtf16(GetUserDataPath());
    const QString installFolder = QCoreApplication::applicationDirPath();
    if (UpdateWaits(installFolder, dataFolder)
        && !RunWaitingUpdate(installFolder, dataFolder, GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER)))
        std::fprintf(stderr, "Launch: the waiting update could not be installed\n");
    const QString program = installFolder + QStringLiteral("/calvoro");
    if (!QProcess::startDetached(program, {QStringLiteral("--start2")})) {
        std::fprintf(stderr, "Launch: cannot start %s\n", qPrintable(program));
        return 1;
    }
    const QString link = MailtoArgument();
    if (!link.isEmpty() && !HandOverComposeRequest(link)) {
        std::fprintf(stderr, "Launch: the mail link could not be handed to the program\n");
        return 1;
    }
    return 0;
}
