#include "mail/accounts/MAILDETAILS.h"

#include "platform/CArchive.h"

void MAILDETAILS::SetBody(const char* text)
{
    Body.SetText(text);
    nBodyExtra = 0;
    sBodyExtra.clear();
}

std::string MAILDETAILS::GetRawMessage()
{
    return sRawHeader + "\r\n\r\n" + Body.GetText();
}

void MAILDETAILS::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kArchiveVersion << bBounced << bBounceFailed << sSubjectRaw << sSubject << sFromRaw << sFrom
           << sSenderName << sReplyAddress << sReplyTo << sTo << sCc << sNotifyAddress << dtDate << sDateText;
        Body.SerializeText(ar);
        ar.WriteAnsiString(sRawHeader);
        ar << sMessageId << nSize << nAttachments << bSpam << bRead << bNotified << bForwarded << bReplied << nRating
           << bForwardWholeSplit << nMaxParts << bKeepFormatting << nReserved2 << nReserved3 << nReserved4
           << sReserved1 << nReserved5 << nReserved6 << nReserved7 << nReserved8 << sReserved2 << sMobileDevice
           << nReserved1 << sUid << sBodyExtra << nBodyExtra;
        return;
    }
    ar >> nVersion >> bBounced >> bBounceFailed >> sSubjectRaw >> sSubject >> sFromRaw >> sFrom >> sSenderName
        >> sReplyAddress >> sReplyTo >> sTo >> sCc >> sNotifyAddress >> dtDate >> sDateText;
    Body.SerializeText(ar);
    sRawHeader = ar.ReadAnsiString();
    ar >> sMessageId >> nSize >> nAttachments >> bSpam >> bRead >> bNotified >> bForwarded >> bReplied >> nRating
        >> bForwardWholeSplit >> nMaxParts >> bKeepFormatting >> nReserved2 >> nReserved3 >> nReserved4 >> sReserved1
        >> nReserved5 >> nReserved6 >> nReserved7 >> nReserved8 >> sReserved2 >> sMobileDevice >> nReserved1 >> sUid
        >> sBodyExtra >> nBodyExtra;
}
