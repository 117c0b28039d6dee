#include "mailui/reader/ReaderExtraction.h"

#include "mailui/reader/attachments/ExtractMessageAttachments.h"

#include <QCoreApplication>

QEvent::Type AttachmentsReadyEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

AttachmentsReadyEvent::AttachmentsReadyEvent(uint32_t counts, int32_t fromWindowThread, ReaderAttachments parts)
    : QEvent(EventType())
    , counts(counts)
    , fromWindowThread(fromWindowThread)
    , parts(std::move(parts))
{
}

ReaderExtraction::ReaderExtraction(QObject* receiver, QString folder, std::string header, std::string body)
    : m_thread(&ReaderExtraction::Run, this, receiver, std::move(folder), std::move(header), std::move(body))
{
}

ReaderExtraction::~ReaderExtraction()
{
    m_cancel.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void ReaderExtraction::Run(QObject* receiver, QString folder, std::string header, std::string body)
{
    ReaderAttachments parts;
    const uint32_t counts = ExtractMessageAttachments(folder, header, body, parts, &m_cancel);
    // The receiver is alive until the destructor has joined this thread; once it asked to
    // cancel nothing is posted.
    if (!m_cancel.load())
        QCoreApplication::postEvent(receiver, new AttachmentsReadyEvent(counts, 0, std::move(parts)));
    m_finished.store(true);
}
