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
#include "install/common/UpdateTrigger.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {
void WaitAfterLogOn()
{
    if (ReadRegInt(u"_DELAY_LAUNCH_ENABLED", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 1)
        return;
    const int seconds = ReadRegInt(u"_DELAY_LAUNCH_TIME", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (seconds > 0)
        QThread::sleep(static_cast<unsigned long>(seconds));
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
    return 0;
}
