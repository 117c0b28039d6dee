#pragma once
// One unfolded content line of an iCalendar file (RFC 5545, 3.1): its name, its parameters
// and its value. Parameter values may be quoted, so the value begins after the first colon
// outside quotes; names compare without regard to case and are kept in upper case.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class CICalContentLine {
public:
    struct Parameter {
        QString name;
        QStringList values;
    };

    // None for a line without a name or without a colon after its parameters.
    static std::optional<CICalContentLine> Parse(QStringView line);

    // The first value of the parameter, empty when it is absent.
    QString Param(QStringView name) const;
    bool HasParam(QStringView name) const;

    // A TEXT value with its escapes taken out: "\n" and "\N" become a line break (CR LF),
    // a backslash before any other character is dropped and the character kept.
    static QString UnescapeText(QStringView value);
    // A list of TEXT values, split at the commas that are not escaped, each unescaped.
    static QStringList SplitTextList(QStringView value);

    QString name;
    std::vector<Parameter> parameters;
    QString value;
};
