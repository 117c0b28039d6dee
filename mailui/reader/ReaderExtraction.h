#pragma once
// The first preview and the parts of a long message, made on a worker thread so that the
// reader's window keeps answering. The worker owns its copy of the message and its list of
// parts; it posts the written preview as a PreviewReadyEvent and then the parts as an
// AttachmentsReadyEvent. Destroying the object cancels the work and waits for the thread,
// so the reader that owns it is never reached once it is being destroyed, and a result
// still queued goes with the reader's other pending events.
#include "mailui/reader/attachments/ReaderAttachment.h"
#include "mailui/reader/preview/ReaderPreview.h"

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

// A preview file the worker has written, for the view that was asked for.
class PreviewReadyEvent : public QEvent {
public:
    static QEvent::Type EventType();

    PreviewReadyEvent(int generation, PreviewResult result);

    int generation; // which of the reader's previews this is
    PreviewResult result;
};

// What the worker's preview is made of (the message comes with the worker's copy).
struct WorkerPreview {
    int viewType = kViewHtml;
    bool ownSentMessage = false;
    int generation = 0;
};

class ReaderExtraction {
public:
    // Starts the worker: the preview, then the parts of header + body are written into
    // folder and posted to receiver.
    ReaderExtraction(QObject* receiver, QString folder, std::string header, std::string body, WorkerPreview preview);
    ~ReaderExtraction();
    ReaderExtraction(const ReaderExtraction&) = delete;
    ReaderExtraction& operator=(const ReaderExtraction&) = delete;

    bool IsRunning() const { return !m_finished.load(); }
    // Until the worker's preview file is written, no other preview may be written beside it.
    bool IsWritingPreview() const { return !m_previewWritten.load(); }

private:
    void Run(QObject* receiver, QString folder, std::string header, std::string body, WorkerPreview preview);

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_previewWritten{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
