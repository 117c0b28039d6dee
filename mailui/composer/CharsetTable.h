#pragma once
// The charsets a composed message can be written in: one row per choice, "display
// name<TAB>MIME charset name". Stored values and the Encoding menu address rows by their
// zero-based index.
#include <QString>
#include <QStringList>

class CharsetTable {
public:
    static const QStringList& Rows();
    // The charset name of the row (the text after the first tab); empty for a row out of
    // range.
    static QString GetCharsetName(int row);
    // The first row whose charset equals the trimmed name, ignoring case; -1 when none.
    static int FindCharsetRow(const QString& name);
};
