#pragma once
// The dictionaries the live-update list offers, and their download into the per-user
// dictionaries folder. Nothing is kept between calls: every call reads the local copy of
// the list again.
//
// A downloaded file is kept only when it has the expected size, inflates (when the list
// says it is zipped), carries the publisher's detached signature over the bytes as
// installed and, for a main dictionary, loads. Until then it lives under a temporary name
// beside its place, so a failed download leaves the previous file as it was.
#include "modules/spellcheck/CDictionaryInfo.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"
#include "platform/WinTypes.h"

#include <QList>
class IniProfile;
#include <QStringList>

class DictionaryCatalogue {
public:
    // Sections the list may name; a larger NO_OF_FILES is read up to this many.
    static constexpr int kMaxListedFiles = 1000;
    // The folder the list gives for dictionaries, as it must be spelled.
    static constexpr const char16_t* kDictionariesPath = u"\\COM_modules\\Dictionaries\\";
    // While this file exists in the data folder, dictionaries in test are offered too.
    static constexpr const char16_t* kBetaMarker = u"show_beta_lang.tmp";

    // Appends the catalogue's entries; FALSE when no local live-update list was obtained.
    static BOOL LoadDictionaryCatalogue(QList<CDictionaryInfo>& list);
    // Appends the dictionary entries of a live-update list.
    static void ReadCatalogueEntries(const IniProfile& profile, const QString& descriptionKey, bool showBeta,
                                     QList<CDictionaryInfo>& list);
    // The prefixes of all entries in catalogue order; the result of LoadDictionaryCatalogue.
    static BOOL GetAvailableLanguages(QStringList& languages);
    // TRUE when the language's files are present afterwards or it is not in the catalogue.
    static BOOL EnsureLanguageDictionary(const QString& language, HWND parent);
    static BOOL DownloadDictionaryFile(const QString& url, const QString& localPath, const QString& fileName, int zipped,
                                       int expectedSize, int version, int speedLimit, HWND parent,
                                       bool isMainDictionary);

    // Names from the list become file names and addresses: letters, digits, "_" and "-"
    // only; a file name may have one extension of the same characters.
    static bool IsSafePrefix(const QString& prefix);
    static bool IsSafeFileName(const QString& name);
};

// The catalogue as the engine's options read it.
class DictionaryCatalogueSource : public IDictionaryCatalogue {
public:
    QList<DictionaryCatalogueEntry> ReadCatalogue() override;
};
