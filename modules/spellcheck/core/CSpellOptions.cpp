/*
 * Keeps the ignore rules and the language in an archive file and turns the language into
 * dictionary paths. Load fills the options and then the catalogue, and the path methods look the
 * language up there, so an empty catalogue means empty paths. SetLanguage changes the value in
 * memory and a registry entry; the options file follows only with Save.
 */
#include "modules/spellcheck/core/CSpellOptions.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"
#include "platform/CArchive.h"

#include <QFile>
#include <QSaveFile>

CSpellOptions::CSpellOptions(IDictionaryCatalogue* catalogue)
    : m_catalogueSource(catalogue)
{
}

CSpellOptions::~CSpellOptions() = default;

bool CSpellOptions::IsDictionaryPrefix(const QString& language)
{
    if (language.isEmpty() || language.size() > kMaxLanguageLength || language == QLatin1String(".") ||
        language == QLatin1String(".."))
        return false;
    // The prefix becomes part of a file name in DictionaryPath, so separators, colons and control
    // characters are refused; "a/b" would lead into another folder.
    for (const QChar c : language) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

int CSpellOptions::Load(const QString& path)
{
    // Kept even when opening fails, so that a later Save without a path writes here.
    m_strPath = path;
    int result = kOk;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result = kCannotOpen;
    } else {
        try {
            CArchive archive(&file, CArchive::load);
            int32_t version = 0;
            int32_t upper = 0;
            int32_t digits = 0;
            int32_t internet = 0;
            QString language;
            // Everything is read into locals first, so an exception halfway or a refused language
            // leaves the options unchanged.
            archive >> version >> upper >> digits >> internet >> language;
            if (!IsDictionaryPrefix(language)) {
                result = kArchiveError;
            } else {
                m_nVersion = version;
                m_bIgnoreUpperCase = upper != 0;
                m_bIgnoreWithDigits = digits != 0;
                m_bIgnoreInternet = internet != 0;
                m_strLanguage = language;
            }
        } catch (const CArchiveException&) {
            result = kArchiveError;
        }
    }
    m_catalogue = m_catalogueSource ? m_catalogueSource->ReadCatalogue() : QList<DictionaryCatalogueEntry>();
    return result;
}

int CSpellOptions::Save(const QString& path)
{
    QSaveFile file(path.isEmpty() ? m_strPath : path);
    if (!file.open(QIODevice::WriteOnly))
        return kCannotCreate;
    try {
        CArchive archive(&file, CArchive::store);
        // The order and the 32-bit flags must match what Load reads; the version written is 1
        // whatever m_nVersion holds.
        archive << int32_t(1) << m_bIgnoreUpperCase << m_bIgnoreWithDigits << m_bIgnoreInternet << m_strLanguage;
        // Flushed inside the try block, so that a failed write cancels the file before commit can
        // replace the old one.
        archive.Flush();
    } catch (const CArchiveException&) {
        file.cancelWriting();
        return kArchiveError;
    }
    return file.commit() ? kOk : kCannotCreate;
}

BOOL CSpellOptions::FindCatalogueEntry(DictionaryCatalogueEntry& entry) const
{
    // The comparison is case-sensitive, and entry stays untouched when nothing matches.
    for (const DictionaryCatalogueEntry& candidate : m_catalogue) {
        if (candidate.dictionaryPrefix == m_strLanguage) {
            entry = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

QString CSpellOptions::DictionaryPath(const char* kind) const
{
    DictionaryCatalogueEntry entry;
    if (!FindCatalogueEntry(entry) || !IsDictionaryPrefix(entry.dictionaryPrefix))
        return QString();
    // One arg call fills all three places at once, so a "%2" inside the folder name is not taken
    // for a placeholder.
    return QStringLiteral("%1/%2_%3.dic")
        .arg(QString::fromUtf16(GetDictionariesFolder()), entry.dictionaryPrefix, QLatin1String(kind));
}

QString CSpellOptions::GetMainDictionaryPath() const
{
    return DictionaryPath("Main");
}

QString CSpellOptions::GetUserDictionaryPath() const
{
    return DictionaryPath("User");
}

QString CSpellOptions::GetCommonListPath() const
{
    return DictionaryPath("Common");
}

void CSpellOptions::SetLanguage(const QString& language)
{
    m_strLanguage = language;
    // "English" is written as "Eng".
    WriteRegString(u"#LastSpellLang", language.left(3), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
