#include "mail/store/CEmailFindCache.h"

#include "mail/store/CMailStoreLock.h"
#include "mail/store/MailFolders.h"
#include "platform/CArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

BOOL CEmailFindCache::Load(const QString& folder)
{
    m_texts.clear();
    m_sPath.clear();
    const QString folderPath = GetMailFolderPath(folder);
    if (folderPath.isEmpty())
        return FALSE;
    QDir().mkpath(folderPath);
    m_sPath = folderPath + u'/' + QLatin1String(kFindCacheFileName);
    QByteArray bytes;
    if (!ReadStoreFile(m_sPath, bytes))
        return FALSE;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        int32_t version = 0;
        int32_t count = 0;
        ar >> version >> count;
        // Each text takes at least one byte, so the count cannot exceed what is left.
        if (count > 0)
            m_texts.reserve(qsizetype(std::min<qint64>(count, ar.BytesLeft())));
        for (int32_t i = 0; i < count; ++i) {
            QString text;
            ar >> text;
            m_texts.append(std::move(text));
        }
    } catch (const CArchiveException&) {
    }
    return TRUE;
}

BOOL CEmailFindCache::Save()
{
    if (m_sPath.isEmpty())
        return FALSE;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << kVersion << int32_t(m_texts.size());
    for (const QString& text : m_texts)
        ar << text;
    ar.Flush();
    CMailStoreLock lock;
    return WriteFileWhole(m_sPath, bytes);
}

int CEmailFindCache::Add(const QString& text)
{
    m_texts.append(text);
    return int(m_texts.size()) - 1;
}

const QString* CEmailFindCache::GetAt(int position) const
{
    if (position < 0 || position >= m_texts.size())
        return nullptr;
    return &m_texts[position];
}

void CEmailFindCache::ClearEntry(int position)
{
    if (position >= 0 && position < m_texts.size())
        m_texts[position].clear();
}
