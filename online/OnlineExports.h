#pragma once
// The exports of "CVOnline.dll". The program binds them by name; a caller that knows them
// by number finds the name in kOnlineExportOrdinals.
#include "online/OnlineRecords.h"

class CFrame;

struct OnlineExportOrdinal {
    int ordinal;
    const char* name;
};

inline constexpr OnlineExportOrdinal kOnlineExportOrdinals[] = {
    {1, "ShowControlPanel"},
    {2, "AddEmailToTrack"},
    {3, "ShowTrackedEmails"},
    {4, "ShowServerStatus"},
    {5, "CheckForNewReadMessages"},
    {8, "GetRawListOfAllReadTrackedMessages"},
    {9, "CrashReport"},
    {50, "Exported_DoNoBox"},
    {51, "Exported_DoBox"},
    {52, "GetVer"},
};

// The name exported under the number; null for a number the library does not have.
constexpr const char* OnlineExportName(int ordinal)
{
    for (const OnlineExportOrdinal& entry : kOnlineExportOrdinals)
        if (entry.ordinal == ordinal)
            return entry.name;
    return nullptr;
}

// CheckForNewReadMessages fills at most this many reports.
constexpr int kMaxNewReadReports = 50;

extern "C" {
// The service's control panel, without asking for a log-in.
void ShowControlPanel(ONLINE_SESSION_INFO* session);
// Registers a sent message for read tracking; frees the record's six texts in every case.
void AddEmailToTrack(TRACK_EMAIL_INFO* track);
// The list of tracked messages, after a log-in when the account is not known.
void ShowTrackedEmails(ONLINE_SESSION_INFO* session);
// Asks the service for its status and shows the answer.
void ShowServerStatus(ONLINE_SESSION_INFO* session);
// New read reports since the last poll into reports[0..49]: *count the number filled, or
// -1 on failure; *pollInterval the seconds until the next poll (2700 after a status 8,
// 14400 after a status 1, unchanged after another failure).
void CheckForNewReadMessages(ONLINE_SESSION_INFO* session, READ_REPORT_INFO* reports, int* count,
                             int* pollInterval);
// Every read tracked message, at most capacity of them; *count -1 on failure. showDialogs
// allows the log-in and the busy window.
void GetRawListOfAllReadTrackedMessages(ONLINE_SESSION_INFO* session, READ_REPORT_INFO* reports,
                                        unsigned int capacity, int* count, int showDialogs);
// Sends a crash report without a log-in; frees the three texts. TRUE when accepted.
int CrashReport(BSTR report, BSTR description, BSTR email, HWND parent);
// One exchange with the caller's frames: quietly, or behind the busy window.
int Exported_DoNoBox(int requestType, CFrame* request, int expectedType, CFrame* response,
                     ONLINE_SESSION_INFO* session, int withLogin, int compressionMode);
int Exported_DoBox(int requestType, CFrame* request, int expectedType, CFrame* response,
                   ONLINE_SESSION_INFO* session, int withLogin, int compressionMode);
// The version of these exports: 1.
int GetVer();
}
