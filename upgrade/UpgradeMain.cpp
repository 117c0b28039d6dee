// The live-update program "Upgrade": the whole command line is one argument text.
#include "upgrade/CUpdateApp.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    LiveUpdate::CUpdateApp app;
    app.InitInstance(arguments.join(u' '));
    return 0;
}
