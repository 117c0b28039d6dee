#pragma once
// The records that cross between the program and "CVOnline.dll".
#include "platform/Bstr.h"
#include "platform/WinTypes.h"

#include <cstdint>

// The caller's account: the addresses of its login and password variables, which a log-in
// through the library may replace (the old texts freed, the new ones the caller's), and
// the owner of the library's windows (0 for none).
struct ONLINE_SESSION_INFO {
    BSTR* login = nullptr;
    BSTR* password = nullptr;
    HWND parent = 0;
};

// A sent message to track. The library frees the six texts and sets them to null.
struct TRACK_EMAIL_INFO {
    ONLINE_SESSION_INFO session;
    BSTR sender = nullptr;
    BSTR recipient = nullptr;
    BSTR subject = nullptr;
    BSTR fileName = nullptr;
    int32_t notificationType = 0; // 0 none, 1 the tray icon, 2 e-mail to notificationAddress
    BSTR notificationAddress = nullptr;
    BSTR trackingKey = nullptr;
    int32_t trackingType = 0; // 0 visible footer, 1 hidden tag
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
};

// One read report. The caller prepares the records with these initial values and frees
// every text in them afterwards; the library fills the fields its export names and leaves
// the others as they were.
struct READ_REPORT_INFO {
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    BSTR reserved4 = nullptr;
    BSTR recipient = nullptr;   // CheckForNewReadMessages
    BSTR subject = nullptr;     // CheckForNewReadMessages
    BSTR reserved7 = nullptr;
    int32_t reserved8 = -1;
    BSTR reserved9 = nullptr;
    BSTR trackingKey = nullptr; // GetRawListOfAllReadTrackedMessages
    int32_t reserved11 = -1;
    BSTR firstRead = nullptr;   // both
    BSTR lastRead = nullptr;    // GetRawListOfAllReadTrackedMessages
    int32_t timesRead = 0;      // GetRawListOfAllReadTrackedMessages
};
