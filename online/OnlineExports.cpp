// The exports of "CVOnline.dll".
#include "online/OnlineExports.h"

#include "foundation/BstrConversion.h"
#include "online/CCrashReportFrame.h"
#include "online/CFrameEnvelope.h"
#include "online/COnlineApp.h"
#include "online/COnlineCall.h"
#include "online/COnlineTransport.h"
#include "online/CTrackEmailFrame.h"
#include "online/CTrackedEmailsFrame.h"
#include "online/IOnlineUi.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {
const COnlineApp g_application;

enum RequestType {
    REQUEST_SERVER_STATUS = 6,
    REQUEST_TRACK_EMAIL = 7,
    REQUEST_NEW_READ_REPORTS = 13,
    REQUEST_ALL_READ_REPORTS = 20,
    REQUEST_CRASH_REPORT = 21,
};
enum ResponseType {
    RESPONSE_FRAME = 0,
    RESPONSE_TRACKED_EMAILS = 2,
};
constexpr int32_t kNewReadReportsVersion = 2;
// Both waits are in seconds: 2700 is 45 minutes and 14400 is 4 hours.
constexpr int kPollAfterInactiveAccount = 2700;
constexpr int kPollAfterRefusedAccount = 14400;

// Cuts after the conversion, so the length counts bytes in the system code page and not characters
// of the BSTR. A shorter text passes whole.
std::string CutText(BSTR text, size_t length)
{
    return ToSystemCodePage(BstrToQString(text)).substr(0, length);
}

std::string Text(BSTR text)
{
    return ToSystemCodePage(BstrToQString(text));
}

// Allocates a new BSTR that passes to the caller of the export, who has to free it.
BSTR NewText(const std::string& text)
{
    return QStringToBstr(FromSystemCodePage(text));
}

// SysFreeString accepts null, and clearing the variable keeps the record's owner from freeing the
// same text again.
void FreeText(BSTR& text)
{
    SysFreeString(text);
    text = nullptr;
}

// The count is optional for callers, so a null pointer is skipped.
void SetCount(int* count, int value)
{
    if (count)
        *count = value;
}

// The common path of both generic exports. Missing frames are refused before a call is started,
// and a call that does not start, for instance after a cancelled log-in, returns FALSE without
// contacting the service. In both cases the response frame stays as the caller passed it.
int Exchange(bool withBox, int requestType, CFrame* request, int expectedType, CFrame* response,
             ONLINE_SESSION_INFO* session, int withLogin, int compressionMode)
{
    if (!request || !response)
        return FALSE;
    COnlineCall call(session);
    if (!call.StartOnlineCall(withLogin ? TRUE : FALSE))
        return FALSE;
    return withBox ? COnlineTransport::ExchangeWithBusyDialog(call, call.Parent(), requestType, *request,
                                                              expectedType, *response, compressionMode)
                   : COnlineTransport::ExchangeWithoutUi(call, requestType, *request, expectedType, *response,
                                                         compressionMode);
}
} // namespace

extern "C" {

void ShowControlPanel(ONLINE_SESSION_INFO* session)
{
    COnlineCall call(session);
    // The result is not checked, because the panel opens without an account too.
    call.StartOnlineCall(FALSE);
    if (IOnlineUi* ui = IOnlineUi::Installed())
        ui->ShowControlPanel(call, call.Parent());
}

void ShowTrackedEmails(ONLINE_SESSION_INFO* session)
{
    COnlineCall call(session);
    if (!call.StartOnlineCall(TRUE))
        return;
    if (IOnlineUi* ui = IOnlineUi::Installed())
        ui->ShowTrackedEmails(call, call.Parent());
}

void ShowServerStatus(ONLINE_SESSION_INFO* session)
{
    COnlineCall call(session);
    if (!call.StartOnlineCall(TRUE))
        return;
    CFrame request;
    CFrame response;
    // The result and the response are dropped here, since the busy dialog variant already shows
    // the server's message or the failure.
    COnlineTransport::ExchangeWithBusyDialog(call, call.Parent(), REQUEST_SERVER_STATUS, request, RESPONSE_FRAME,
                                             response, CFrameEnvelope::COMPRESS_ALWAYS);
}

void AddEmailToTrack(TRACK_EMAIL_INFO* track)
{
    if (!track)
        return;
    COnlineCall call(&track->session);
    // The result is only remembered at this point: returning at once would skip the freeing of the
    // record's texts below.
    const BOOL started = call.StartOnlineCall(TRUE);
    CTrackEmailFrame frame;
    // The frame takes its own converted copies, so the BSTRs can be freed before the exchange
    // runs.
    frame.m_sender = CutText(track->sender, CTrackEmailFrame::kAddressLength);
    frame.m_recipient = CutText(track->recipient, CTrackEmailFrame::kAddressLength);
    frame.m_subject = CutText(track->subject, CTrackEmailFrame::kSubjectLength);
    frame.m_fileName = CutText(track->fileName, CTrackEmailFrame::kFileNameLength);
    frame.m_notificationType = track->notificationType;
    frame.m_notificationAddress = CutText(track->notificationAddress, CTrackEmailFrame::kAddressLength);
    frame.m_trackingKey = CutText(track->trackingKey, CTrackEmailFrame::kAddressLength);
    frame.m_trackingType = track->trackingType;
    // The record's texts are the library's, whether or not anything is sent.
    for (BSTR* text : {&track->sender, &track->recipient, &track->subject, &track->fileName,
                       &track->notificationAddress, &track->trackingKey})
        FreeText(*text);
    if (!started)
        return;
    CFrame response;
    COnlineTransport::ExchangeWithBusyDialog(call, track->session.parent, REQUEST_TRACK_EMAIL, frame, RESPONSE_FRAME,
                                             response, CFrameEnvelope::COMPRESS_ALWAYS);
}

// Made for background polling: the exchange itself runs without the busy dialog, and a failure
// reaches the caller as a count of -1. The interval is written only when the service gave one or
// when its status selects a longer wait.
void CheckForNewReadMessages(ONLINE_SESSION_INFO* session, READ_REPORT_INFO* reports, int* count,
                             int* pollInterval)
{
    COnlineCall call(session);
    if (!call.StartOnlineCall(TRUE)) {
        SetCount(count, -1);
        return;
    }
    CFrame request;
    request.m_version = kNewReadReportsVersion;
    CTrackedEmailsFrame response;
    if (!COnlineTransport::ExchangeWithoutUi(call, REQUEST_NEW_READ_REPORTS, request, RESPONSE_TRACKED_EMAILS,
                                             response, CFrameEnvelope::COMPRESS_ALWAYS)) {
        // The response frame is still examined after a failed exchange, because its status tells
        // how long to wait: status 8 gives 2700 seconds, status 1 gives 14400, and another status
        // leaves the caller's interval alone.
        SetCount(count, -1);
        if (pollInterval && response.m_status == 8)
            *pollInterval = kPollAfterInactiveAccount;
        else if (pollInterval && response.m_status == 1)
            *pollInterval = kPollAfterRefusedAccount;
        return;
    }
    if (pollInterval)
        *pollInterval = response.m_pollInterval;
    // The caller's array must have room for kMaxNewReadReports entries, as no capacity is passed.
    // With 70 records received, 50 are filled and the other 20 are dropped; with a null array the
    // count is 0, which still differs from the -1 of a failure.
    const int filled = reports ? std::min<int>(int(response.m_records.size()), kMaxNewReadReports) : 0;
    for (int index = 0; index < filled; ++index) {
        const TrackedEmailRecord& record = response.m_records[size_t(index)];
        // The old pointers are overwritten without being freed, so the caller must pass records
        // that hold no texts.
        reports[index].recipient = NewText(record.recipient);
        reports[index].subject = NewText(record.subject);
        reports[index].firstRead = NewText(record.firstRead);
    }
    SetCount(count, filled);
}

void GetRawListOfAllReadTrackedMessages(ONLINE_SESSION_INFO* session, READ_REPORT_INFO* reports,
                                        unsigned int capacity, int* count, int showDialogs)
{
    COnlineCall call(session);
    // showDialogs decides both whether a log-in may be asked for and which kind of exchange runs,
    // so a quiet call opens no log-in.
    if (!call.StartOnlineCall(showDialogs ? TRUE : FALSE)) {
        SetCount(count, -1);
        return;
    }
    CFrame request;
    CTrackedEmailsFrame response;
    const BOOL exchanged = showDialogs
        ? COnlineTransport::ExchangeWithBusyDialog(call, call.Parent(), REQUEST_ALL_READ_REPORTS, request,
                                                   RESPONSE_TRACKED_EMAILS, response, CFrameEnvelope::COMPRESS_ALWAYS)
        : COnlineTransport::ExchangeWithoutUi(call, REQUEST_ALL_READ_REPORTS, request, RESPONSE_TRACKED_EMAILS,
                                              response, CFrameEnvelope::COMPRESS_ALWAYS);
    if (!exchanged) {
        SetCount(count, -1);
        return;
    }
    // The count reports what was filled and not what was received: 30 records with a capacity of
    // 20 give 20, so a full array may mean that more exist.
    const size_t filled = reports ? std::min<size_t>(response.m_records.size(), capacity) : 0;
    for (size_t index = 0; index < filled; ++index) {
        const TrackedEmailRecord& record = response.m_records[index];
        reports[index].trackingKey = NewText(record.trackingKey);
        reports[index].firstRead = NewText(record.firstRead);
        reports[index].lastRead = NewText(record.lastRead);
        reports[index].timesRead = record.timesRead;
    }
    SetCount(count, int(filled));
}

int CrashReport(BSTR report, BSTR description, BSTR email, HWND parent)
{
    CCrashReportFrame frame;
    frame.m_email = Text(email);
    frame.m_description = Text(description);
    frame.m_report = Text(report);
    // The three texts belong to this function from the call on; the frame holds converted copies
    // by now, so they are freed whatever the exchange brings.
    SysFreeString(report);
    SysFreeString(description);
    SysFreeString(email);
    // An account of its own, empty: a crash report never asks for a log-in.
    BSTR noLogin = nullptr;
    BSTR noPassword = nullptr;
    // The session points at the two local variables, which outlive the exchange because
    // Exported_DoBox returns only after it has ended.
    ONLINE_SESSION_INFO session{&noLogin, &noPassword, parent};
    CFrame response;
    return Exported_DoBox(REQUEST_CRASH_REPORT, &frame, RESPONSE_FRAME, &response, &session, FALSE,
                          CFrameEnvelope::COMPRESS_AUTOMATIC);
}

// Differs from Exported_DoBox only in the flag for the busy dialog; both return FALSE for a null
// frame.
int Exported_DoNoBox(int requestType, CFrame* request, int expectedType, CFrame* response,
                     ONLINE_SESSION_INFO* session, int withLogin, int compressionMode)
{
    return Exchange(false, requestType, request, expectedType, response, session, withLogin, compressionMode);
}

int Exported_DoBox(int requestType, CFrame* request, int expectedType, CFrame* response,
                   ONLINE_SESSION_INFO* session, int withLogin, int compressionMode)
{
    return Exchange(true, requestType, request, expectedType, response, session, withLogin, compressionMode);
}

int GetVer()
{
    return 1;
}
}
