#pragma once
// The helper's command line: options "/name" or "-name", with a value after ':' that may be
// enclosed in double quotes to hold blanks. Names are kept and looked up lower-cased unless
// the parser is case-sensitive; of a repeated name the first occurrence counts.
#include <QString>

#include <map>
#include <optional>

class CCmdLineParser {
public:
    CCmdLineParser(const QString& commandLine, bool caseSensitive);

    bool HasKey(const QString& name) const;
    // The option's value, empty when it had none; nothing when it was not given.
    std::optional<QString> GetVal(const QString& name) const;

private:
    QString Folded(const QString& name) const;
    void Store(const QString& name, const QString& value);

    QString m_commandLine;
    bool m_caseSensitive;
    std::map<QString, QString> m_options;
};
