#include "foundation/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>

void PumpMessages()
{
    // Posted messages reach their windows through the thread's Qt event queue.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PumpPaintMessages()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}
