#pragma once
// One row of a folder index: everything the message list, its sort and the search filters
// need of one stored message, so that showing a folder opens no message file. Written in
// version 8; versions 1 to 7 are read.
#include "mail/store/MessageFlags.h"
#include "mail/store/READ_TRACKING_INFO.h"
#include "platform/CArchive.h"
#include "platform/COleDateTime.h"

#include <QString>

#include <atomic>
#include <string>

class CCachedEmail : public MessageFlags {
public:
    static constexpr int32_t kVersion = 8;
    static constexpr int32_t kAttachmentsUnknown = 0x7FFFFFFF;

    // Reading never throws: a row that ends early keeps what was read, and IsComplete()
    // is false. A stored file name holding a path separator or naming a folder leaves the
    // row incomplete too, so that it never names a file outside its folder.
    void Serialize(CArchive& ar);
    bool IsComplete() const { return m_bComplete; }
    // Rows of versions 1 to 3 carry no sender name and address; they are computed from
    // From after loading.
    bool LacksSender() const { return m_nVersion >= 1 && m_nVersion <= 3; }

    // Mail root / folder / file name + ".cv_mail".
    QString GetFilePath() const;
    QString GetFileName() const;
    // Deletes the message file.
    BOOL DeleteMessageFile() const;
    // The stored message's raw text; FALSE when the file cannot be read whole.
    BOOL LoadRawText(std::string& text) const;

    // Raised by every row of version 4 or older that is read, so that the index is saved
    // again in the current version; cleared by the index's save.
    static std::atomic<bool> s_bOldFormatSeen;

    int32_t m_nVersion = 0;
    QString m_sAccountEmail;
    QString m_sAccountShortName;
    int32_t m_nRating = 0;
    QString m_sFrom;
    QString m_sSenderName;
    QString m_sSenderAddress;
    QString m_sTo;
    QString m_sSubject;
    uint32_t m_tStored = 0;
    int32_t m_nAttachments = kAttachmentsUnknown;
    QString m_sDateText;
    COleDateTime m_dtDate;
    int32_t m_nTextLength = 0;
    int32_t m_nFileSize = 0;
    int32_t m_nSearchIndex = -1;
    READ_TRACKING_INFO m_ReadTracking;
    // Without folder and extension, in the system code page.
    std::string m_sFileName;
    // Not stored: set on every row after loading.
    std::string m_sFolderName;

private:
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    bool m_bComplete = true;
};
