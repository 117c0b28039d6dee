#pragma once
// Benchmarks that use the HTML engine run by hand or from bench/run.sh without a desktop;
// the engine's sandbox needs a user other than root, as in the tests.
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>
#include <unistd.h>

inline void PrepareWebEngineBench()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
