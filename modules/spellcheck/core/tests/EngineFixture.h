#pragma once
// An engine over dictionaries written into the test home's dictionaries folder, with a
// catalogue that lists the languages the test made.
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class ListedLanguages : public IDictionaryCatalogue {
public:
    explicit ListedLanguages(QStringList prefixes)
        : m_prefixes(std::move(prefixes))
    {
    }
    QList<DictionaryCatalogueEntry> ReadCatalogue() override
    {
        QList<DictionaryCatalogueEntry> entries;
        for (const QString& prefix : m_prefixes)
            entries.append(DictionaryCatalogueEntry{prefix});
        return entries;
    }

private:
    QStringList m_prefixes;
};

// The path of prefix_kind.dic in the dictionaries folder.
QString DictionaryFilePath(const QString& prefix, const char* kind);
// Builds a dictionary from words (one per line, in the page of its headers) and saves it.
bool WriteDictionary(const QString& path, std::string_view wordLines, const std::string& locale,
                     const std::string& encoding);
// Writes the options file with the given language and the three ignore flags.
bool WriteOptions(const QString& language, bool ignoreUpper, bool ignoreDigits, bool ignoreInternet);
