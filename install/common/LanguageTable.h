#pragma once
// The language table of the setup programs, which read the language file themselves: 8-bit
// text in the system code page, one entry per line of more than five characters ending in
// a line feed ("NNNN:text"); a later line of the same number replaces the earlier text.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

class LanguageTable {
public:
    // Clears the table and reads the file; FALSE when it cannot be opened, else whether
    // the table holds at least one text.
    bool Load(const QString& path);
    // The line's text; empty when the table has none.
    QString GetText(int line) const;
    // A literal "NNNN:default": the line's text when the table has it, else the part after
    // the first ':'; a literal without ':' is returned as it is.
    QString GetTextOrDefault(const QString& literal) const;
    int Count() const { return int(m_texts.size()); }

private:
    std::map<int, QString> m_texts;
};

// The whole file, or nothing when it cannot be opened.
std::optional<QByteArray> ReadWholeFile(const QString& path);
// Ends the text at its first CR LF, then at its first LF; then "\r\n" (backslash escapes)
// becomes two blanks and CR LF, and "\n" becomes CR LF.
void ExpandLineEscapes(QByteArray& text);
