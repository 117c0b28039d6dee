#pragma once
// One language of the dictionary catalogue: where its main dictionary and its list of
// common misspellings lie on the update site, how large and which version they are, and
// the local files they become in the dictionaries folder.
#include <QString>

class CDictionaryInfo {
public:
    QString GetMainPath() const { return LocalPath(u"Main"); }
    QString GetUserPath() const { return LocalPath(u"User"); }
    QString GetCommonPath() const { return LocalPath(u"Common"); }
    bool MainFileExists() const;
    bool CommonFileExists() const;
    QString GetMainUrl() const { return Url(u"Main"); }
    QString GetCommonUrl() const { return Url(u"Common"); }

    int GetMainVersion() const { return m_nMainVersion; }
    int GetCommonVersion() const { return m_nCommonVersion; }
    const QString& GetMainFileName() const { return m_strMainFileName; }
    const QString& GetCommonFileName() const { return m_strCommonFileName; }

    QString m_strDescription;
    QString m_strCharset;
    QString m_strServer;
    QString m_strPrefix;
    bool m_bHasCommonFile = false;
    int m_nMainVersion = -1;
    int m_nCommonVersion = -1;
    QString m_strMainFileName;
    QString m_strCommonFileName;
    int m_nSpeedLimit = -1;
    int m_nZipped = 0;
    int m_nMainSize = 0;
    int m_nCommonSize = 0;

private:
    QString LocalPath(const char16_t* kind) const;
    QString Url(const char16_t* kind) const;
};
