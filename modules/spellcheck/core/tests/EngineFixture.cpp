/*
 * Writes the dictionary and options files for engine tests through the checker's own classes, with
 * WriteOptions borrowing an engine for its options object and file path.
 */
#include "modules/spellcheck/core/tests/EngineFixture.h"

#include "foundation/DataFolders.h"

#include <QFile>

QString DictionaryFilePath(const QString& prefix, const char* kind)
{
    return QStringLiteral("%1/%2_%3.dic").arg(QString::fromUtf16(GetDictionariesFolder()), prefix, QLatin1String(kind));
}

bool WriteDictionary(const QString& path, std::string_view wordLines, const std::string& locale,
                     const std::string& encoding)
{
    CWordPool pool;
    // The words never need more bytes than their text; the extra one keeps the request above zero
    // for an empty text.
    if (!pool.Allocate(wordLines.size() + 1))
        return false;
    CFPSDictionary dictionary(pool);
    dictionary.m_strLocale = locale;
    dictionary.m_strEncoding = encoding;
    // The words are bytes in this page, so it is set before they are added.
    dictionary.UseCodePage(CFPSDictionary::CodePageOfHeaders(encoding, locale));
    dictionary.AddWordsFromText(wordLines);
    return dictionary.Save(path) == TRUE;
}

bool WriteOptions(const QString& language, bool ignoreUpper, bool ignoreDigits, bool ignoreInternet)
{
    CSpellEngine engine;
    CSpellOptions& options = *engine.GetOptions();
    options.m_strLanguage = language;
    options.SetIgnoreUpperCase(ignoreUpper);
    options.SetIgnoreWithDigits(ignoreDigits);
    options.SetIgnoreInternet(ignoreInternet);
    return options.Save(engine.GetOptionsFilePath()) == CSpellOptions::kOk;
}
