/*
 * Runs the slow part of opening a long message on its own thread. The constructor starts Run,
 * which writes the preview first and posts it, then extracts the parts and posts those. Three
 * atomic flags link the two threads: one asks the worker to stop, two tell how far it is.
 */
#include "mailui/reader/ReaderExtraction.h"

#include "mail/accounts/MAILDETAILS.h"
#include "mailui/reader/attachments/ExtractMessageAttachments.h"

#include <QCoreApplication>

QEvent::Type AttachmentsReadyEvent::EventType()
{
    // A local static is set once even when two threads arrive together, so the worker and the
    // window use the same number.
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

QEvent::Type PreviewReadyEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

PreviewReadyEvent::PreviewReadyEvent(int generation, PreviewResult result)
    : QEvent(EventType())
    , generation(generation)
    , result(std::move(result))
{
}

// The thread starts inside the initialiser list, so m_thread must stay the last member: Run uses
// the flags declared before it.
ReaderExtraction::ReaderExtraction(QObject* receiver, QString folder, std::string header, std::string body,
                                   WorkerPreview preview)
    : m_thread(&ReaderExtraction::Run, this, receiver, std::move(folder), std::move(header), std::move(body), preview)
{
}

ReaderExtraction::~ReaderExtraction()
{
    m_cancel.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void ReaderExtraction::Run(QObject* receiver, QString folder, std::string header, std::string body,
                           WorkerPreview preview)
{
    // The receiver is alive until the destructor has joined this thread; once it asked to
    // cancel nothing is posted.
    MAILDETAILS message;
    message.sRawHeader = std::move(header);
    message.Body.SetText(std::move(body));
    PreviewRequest request;
    request.viewType = preview.viewType;
    request.folder = folder;
    request.message = &message;
    request.ownSentMessage = preview.ownSentMessage;
    PreviewResult result = BuildPreviewFile(request);
    // Set before the event is posted, so the reader that receives it already finds
    // IsWritingPreview false.
    m_previewWritten.store(true);
    if (!m_cancel.load())
        QCoreApplication::postEvent(receiver, new PreviewReadyEvent(preview.generation, std::move(result)));
    ReaderAttachments parts;
    const uint32_t counts =
        ExtractMessageAttachments(folder, message.sRawHeader, message.Body.GetText(), parts, &m_cancel);
    if (!m_cancel.load())
        QCoreApplication::postEvent(receiver, new AttachmentsReadyEvent(counts, 0, std::move(parts)));
    // Set after the last post, so IsRunning can still be true while the reader handles the parts.
    m_finished.store(true);
}
