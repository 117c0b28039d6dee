#pragma once
// One message seen on a POP3 server, as kept in its account's list and in the list cache.
#include "mail/accounts/CCachedStdFile.h"
#include "platform/COleDateTime.h"
#include "platform/WinTypes.h"

#include <QString>

#include <string>

class CArchive;

class MAILDETAILS {
public:
    static constexpr int32_t kArchiveVersion = 4;

    // Raises CArchiveException on a damaged record; the fields read so far stay.
    void Serialize(CArchive& ar);
    // Replaces the body and clears what was derived from the old one.
    void SetBody(const char* text);
    // The header, a blank line and the body.
    std::string GetRawMessage();

    int32_t nVersion = kArchiveVersion;
    int32_t nReserved1 = 0;
    BOOL bBounced = 0;
    BOOL bBounceFailed = 0;
    QString sSubjectRaw;
    QString sSubject;
    QString sFromRaw;
    QString sFrom;
    QString sSenderName;
    QString sReplyAddress;
    QString sReplyTo;
    QString sTo;
    QString sCc;
    QString sNotifyAddress;
    COleDateTime dtDate;
    QString sDateText;
    QString sMessageId;
    int32_t nSize = 0;
    int32_t nAttachments = -1;
    BOOL bSpam = 0;
    BOOL bRead = 0;
    BOOL bNotified = 0;
    BOOL bForwarded = 0;
    BOOL bReplied = 0;
    QString sUid;
    int32_t nFilterStamp = 0;
    int32_t nRating = 0;
    BOOL bForwardWholeSplit = 0;
    int32_t nMaxParts = 0;
    int32_t nRunTimeMark = -1;
    BOOL bKeepFormatting = 0;
    int32_t nReserved2 = 0;
    int32_t nReserved3 = 0;
    int32_t nReserved4 = 0;
    QString sReserved1;
    int32_t nReserved5 = 0;
    int32_t nReserved6 = 0;
    int32_t nReserved7 = 0;
    int32_t nReserved8 = 0;
    QString sReserved2;
    QString sMobileDevice;
    std::string sRawHeader;
    CCachedStdFile Body;
    QString sBodyExtra;
    int32_t nBodyExtra = 0;
};
