#pragma once
// The spell checker's options: three ignore rules and the language (a dictionary prefix),
// kept in "SpellCheckOptions.cfg" (an archive: version 1, the three flags as 32-bit
// numbers, the language), and the catalogue of languages read with them.
#include "modules/spellcheck/core/DictionaryCatalogueEntry.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>

class IDictionaryCatalogue;

class CSpellOptions {
public:
    static constexpr int kOk = 0;
    static constexpr int kArchiveError = 2;
    static constexpr int kCannotCreate = 101;
    static constexpr int kCannotOpen = 101;
    // Languages name files; a longer one is not a dictionary prefix.
    static constexpr qsizetype kMaxLanguageLength = 64;

    explicit CSpellOptions(IDictionaryCatalogue* catalogue = nullptr);
    virtual ~CSpellOptions();

    // Writes under a temporary name that then replaces the file. 0, 101 when the file
    // cannot be created, 2 on an archive error.
    virtual int Save(const QString& path = QString());
    // 0, 101 when the file cannot be opened, 2 when it is damaged or names a language that
    // is no dictionary prefix (the options then keep what they held); the catalogue is
    // read in every case.
    virtual int Load(const QString& path);
    virtual BOOL GetIgnoreUpperCase() const { return m_bIgnoreUpperCase; }
    virtual BOOL GetIgnoreWithDigits() const { return m_bIgnoreWithDigits; }
    virtual BOOL GetIgnoreInternet() const { return m_bIgnoreInternet; }
    virtual QString GetOptionsPath() const { return m_strPath; }
    virtual QString GetLanguage() const { return m_strLanguage; }
    // 1 and the first entry whose prefix is the language; else 0.
    virtual BOOL FindCatalogueEntry(DictionaryCatalogueEntry& entry) const;
    // Paths of prefix_Main.dic, prefix_User.dic and prefix_Common.dic in the dictionaries
    // folder; empty when the language is not in the catalogue.
    virtual QString GetMainDictionaryPath() const;
    virtual QString GetUserDictionaryPath() const;
    virtual QString GetCommonListPath() const;
    virtual void SetIgnoreUpperCase(BOOL on) { m_bIgnoreUpperCase = on ? 1 : 0; }
    virtual void SetIgnoreWithDigits(BOOL on) { m_bIgnoreWithDigits = on ? 1 : 0; }
    virtual void SetIgnoreInternet(BOOL on) { m_bIgnoreInternet = on ? 1 : 0; }
    // Stores the language and writes its first three characters to "#LastSpellLang".
    virtual void SetLanguage(const QString& language);

    void SetCatalogueSource(IDictionaryCatalogue* catalogue) { m_catalogueSource = catalogue; }
    const QList<DictionaryCatalogueEntry>& Catalogue() const { return m_catalogue; }
    // A language may name dictionary files: not empty, not too long, no folder parts.
    static bool IsDictionaryPrefix(const QString& language);

    QList<DictionaryCatalogueEntry> m_catalogue;
    int32_t m_nVersion = 0;
    int32_t m_bIgnoreUpperCase = 1;
    int32_t m_bIgnoreWithDigits = 1;
    int32_t m_bIgnoreInternet = 1;
    QString m_strLanguage = QStringLiteral("English");
    QString m_strPath;

private:
    QString DictionaryPath(const char* kind) const;

    IDictionaryCatalogue* m_catalogueSource;
};
