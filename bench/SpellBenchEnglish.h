#pragma once
// What the spelling benchmarks share: a private home, and an English dictionary built by
// the module's converter from wamerican with the list's plain lower-case words.
#include "modules/spellcheck/DictionaryConverter.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

class BenchEnglish : public IDictionaryCatalogue {
public:
    QList<DictionaryCatalogueEntry> ReadCatalogue() override { return {DictionaryCatalogueEntry{u"English"_qs}}; }
};

inline double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Points HOME and the XDG folders into the temporary folder.
inline void UseBenchHome(const QTemporaryDir& home)
{
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        setenv(name, QFile::encodeName(home.path()).constData(), 1);
}

// Builds and loads the engine's dictionary; the list's words of a-z only, of the lengths
// given. False (after a message) when wamerican is not there.
inline bool LoadBenchEnglish(CSpellEngine& engine, qsizetype shortest, qsizetype longest, QStringList& words)
{
    engine.LoadOptions();
    DictionaryConversion conversion;
    conversion.source = u"/usr/share/dict/american-english"_qs;
    conversion.destination = engine.GetOptions()->GetMainDictionaryPath();
    conversion.sourceEncoding = u"utf-8"_qs;
    conversion.targetEncoding = u"windows-1252"_qs;
    conversion.skipNonAlpha = true;
    if (DictionaryConverter().Convert(conversion) != S_OK || engine.LoadDictionaries() != CSpellEngine::kLoaded) {
        std::fprintf(stderr, "cannot build the English dictionary (wamerican installed?)\n");
        return false;
    }
    QFile list(conversion.source);
    list.open(QIODevice::ReadOnly);
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.size() >= shortest && line.size() <= longest &&
            std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            words.append(QString::fromLatin1(line));
    }
    return true;
}
