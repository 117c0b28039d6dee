#pragma once
// The extraction of a long message's parts on a worker thread. The worker owns its copy of
// the message and its list of parts; when it is done it posts them to the reader as an
// AttachmentsReadyEvent. Destroying the object cancels the work and waits for the thread,
// so the reader that owns it is never reached once it is being destroyed, and a result
// still queued goes with the reader's other pending events.
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QEvent>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class QObject;

// The reader's WM_ATTACHMENTS_READY with the parts it reports.
class AttachmentsReadyEvent : public QEvent {
public:
    static QEvent::Type EventType();

    AttachmentsReadyEvent(uint32_t counts, int32_t fromWindowThread, ReaderAttachments parts);

    uint32_t counts;          // MAKELONG(ordinary parts, all parts)
    int32_t fromWindowThread; // 1: extracted on the window thread; 0: by the worker
    ReaderAttachments parts;
};

class ReaderExtraction {
public:
    // Starts the worker: the parts of header + body are written into folder and posted to
    // receiver.
    ReaderExtraction(QObject* receiver, QString folder, std::string header, std::string body);
    ~ReaderExtraction();
    ReaderExtraction(const ReaderExtraction&) = delete;
    ReaderExtraction& operator=(const ReaderExtraction&) = delete;

    bool IsRunning() const { return !m_finished.load(); }

private:
    void Run(QObject* receiver, QString folder, std::string header, std::string body);

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
