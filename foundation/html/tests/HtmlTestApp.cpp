#include "HtmlTestApp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace HtmlTest {
void EnsureApplication()
{
    // Made once and kept to the end of the process: the engine tears itself down at exit
    // and must find its application still there.
    static QApplication* app = nullptr;
    if (app)
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "html_test";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

void SaveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    widget->grab().save(QStringLiteral("screenshots/%1.png").arg(name));
}

QString NewFolder()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path();
}
} // namespace HtmlTest
