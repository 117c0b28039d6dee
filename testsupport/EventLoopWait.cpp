/*
 * Checks the condition before each round of event handling, so one that already holds succeeds
 * without handling events, even with a time-out of zero.
 */
#include "testsupport/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
