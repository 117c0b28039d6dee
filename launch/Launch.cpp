// The suite's start-up program: the autostart entry, the shortcuts and the mail link
// handler call it. It makes sure the user's data folder exists and starts the main
// program from its own folder with "--start2"; a running copy wakes up instead.
#include "foundation/DataFolders.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    GetUserDataPath();
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/calvoro");
    if (!QProcess::startDetached(program, {QStringLiteral("--start2")})) {
        std::fprintf(stderr, "Launch: cannot start %s\n", qPrintable(program));
        return 1;
    }
    return 0;
}
