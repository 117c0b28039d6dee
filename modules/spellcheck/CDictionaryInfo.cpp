/*
 * Builds a dictionary's local path and download address from the catalogue entry's prefix and a
 * kind, and checks which local files exist.
 */
#include "modules/spellcheck/CDictionaryInfo.h"

#include "foundation/DataFolders.h"

#include <QFileInfo>

QString CDictionaryInfo::LocalPath(const char16_t* kind) const
{
    // Prefix "xx" and kind "Main" end in "/xx_Main.dic". One arg call fills every place at once,
    // so a "%2" within the folder name stays as it is.
    return QStringLiteral("%1/%2_%3.dic")
        .arg(QString::fromUtf16(GetDictionariesFolder()), m_strPrefix, QString::fromUtf16(kind));
}

QString CDictionaryInfo::Url(const char16_t* kind) const
{
    return QStringLiteral("%1/misc/live_update/COM_modules/Dictionaries/%2_%3.dic")
        .arg(m_strServer, m_strPrefix, QString::fromUtf16(kind));
}

bool CDictionaryInfo::MainFileExists() const
{
    return QFileInfo::exists(GetMainPath());
}

bool CDictionaryInfo::CommonFileExists() const
{
    return QFileInfo::exists(GetCommonPath());
}
