/*
 * Reads and writes one index row as a plain sequence of fields without names or tags, so the order
 * of the calls is the format. Storing uses only the current layout, while loading branches on the
 * version number at the front of the row. Archive exceptions end in Serialize, which turns them
 * into the completeness flag. The folder name is not part of the row and must be set before the
 * path, delete or raw text methods are used.
 */
#include "mail/store/CCachedEmail.h"

#include "foundation/DataFolders.h"
#include "foundation/Utilities.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/MailFolders.h"
#include "platform/CodePage.h"

#include <QFile>

std::atomic<bool> CCachedEmail::s_bOldFormatSeen{false};

namespace {
// The file-name part of a stored path, without its extension.
std::string FileNameOfPath(const QString& path)
{
    return ToSystemCodePage(RemovePathExtension(StripPath(path)));
}

// The name becomes one path component, so "a/b", ".." and an empty name fail, while "a..b" passes.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace

void CCachedEmail::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // Cleared first, so that an exception halfway through Load leaves the row marked incomplete.
    m_bComplete = false;
    try {
        Load(ar);
        m_bComplete = IsPlainFileName(m_sFileName);
    } catch (const CArchiveException&) {
    }
}

void CCachedEmail::Store(CArchive& ar)
{
    // Load must read these fields in the same order. A new field needs a higher kVersion and a
    // version test in Load, or existing rows would be read out of step.
    ar << kVersion << GetFlags() << m_nRating << m_nAttachments << m_sAccountEmail << m_sAccountShortName
       << m_sDateText << m_dtDate << m_sFrom;
    WriteStdString(ar, m_sFileName);
    ar << m_sSubject << m_sTo << m_tStored << m_nTextLength << m_nFileSize << m_sSenderName << m_sSenderAddress
       << m_nSearchIndex;
    m_ReadTracking.Serialize(ar);
}

void CCachedEmail::Load(CArchive& ar)
{
    ar >> m_nVersion;
    if (m_nVersion < 1 || m_nVersion > kVersion)
        throw CArchiveException(CArchiveException::badSchema, "unknown index row version");
    if (m_nVersion <= 4)
        s_bOldFormatSeen = true;

    if (m_nVersion <= 2) {
        int32_t spam = 0;
        ar >> spam;
        m_bSpam = spam;
    } else if (m_nVersion <= 4) {
        // Versions 3 and 4 pack two values into one word: 0xFFFF0005 gives flags 5 from the low
        // half and rating -1 from the high half, where the int16_t cast keeps the sign.
        uint32_t word = 0;
        ar >> word;
        SetFlags(int32_t(word & 0xFFFF));
        m_nRating = int16_t(word >> 16);
    } else {
        int32_t flags = 0;
        ar >> flags >> m_nRating;
        SetFlags(flags);
    }
    ar >> m_nAttachments >> m_sAccountEmail >> m_sAccountShortName >> m_sDateText;
    if (m_nVersion == 1) {
        uint32_t seconds = 0;
        ar >> seconds;
        m_dtDate = COleDateTime::FromUnixTime(seconds);
    } else {
        ar >> m_dtDate;
    }
    ar >> m_sFrom;
    // Up to version 7 the row held a path; only its bare name is kept.
    if (m_nVersion <= 7) {
        QString path;
        ar >> path;
        m_sFileName = FileNameOfPath(path);
    } else {
        ReadStdString(ar, m_sFileName);
    }
    ar >> m_sSubject >> m_sTo >> m_tStored >> m_nTextLength >> m_nFileSize;
    if (m_nVersion >= 4)
        ar >> m_sSenderName >> m_sSenderAddress;
    if (m_nVersion >= 6)
        ar >> m_nSearchIndex;
    if (m_nVersion >= 7)
        m_ReadTracking.Serialize(ar);
}

QString CCachedEmail::GetFilePath() const
{
    return GetMailRoot() + u'/' + FromSystemCodePage(m_sFolderName) + u'/' + GetFileName() +
           QLatin1String(kMessageExtension);
}

QString CCachedEmail::GetFileName() const
{
    return FromSystemCodePage(m_sFileName);
}

BOOL CCachedEmail::DeleteMessageFile() const
{
    if (!IsPlainFileName(m_sFileName) || !IsSafeFolderName(FromSystemCodePage(m_sFolderName)))
        return FALSE;
    // A file that is already gone also gives FALSE.
    return QFile::remove(GetFilePath()) ? TRUE : FALSE;
}

BOOL CCachedEmail::LoadRawText(std::string& text) const
{
    // ReadFile succeeds even for damaged content, hence the separate IsDamaged test. The caller's
    // string is left untouched on failure.
    CEmailFile message;
    // A file that stops early holds no whole text.
    if (!IsPlainFileName(m_sFileName) || !message.ReadFile(GetFilePath()) || message.IsDamaged())
        return FALSE;
    text = std::move(message.m_sText);
    return TRUE;
}
