/*
 * Takes a style text apart into name and value pairs and joins them again. The constructor splits
 * the text, Value, SetValue and Remove work on the list, and Text writes it back with uniform
 * spacing. Quote and Unquote are a pair for storing free text as a value; the splitter respects
 * the quotes and escapes that Quote makes.
 */
#include "modules/letters/model/CssDeclarations.h"

namespace {
// Splits at ';' outside quotes and brackets, so quoted values and url(...) may hold ';'.
QStringList SplitDeclarations(const QString& text)
{
    QStringList parts;
    QString current;
    // A null character means "outside quotes"; otherwise it holds the quote that must close the
    // string, so a ' inside "..." is plain text.
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            current += c;
            // The character after a backslash is copied along with it, so an escaped quote does
            // not end the string.
            if (c == u'\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (c == u';' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last declaration needs no ';' after it. An empty rest is harmless, since the constructor
    // skips parts without a colon.
    parts << current;
    return parts;
}
}

CssDeclarations::CssDeclarations(const QString& text)
{
    for (const QString& part : SplitDeclarations(text)) {
        // Only the first colon separates, so later colons stay in the value. A part with no colon,
        // or nothing before it, is dropped.
        const qsizetype colon = part.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = part.left(colon).trimmed();
        if (!name.isEmpty())
            m_declarations.append({name, part.mid(colon + 1).trimmed()});
    }
}

QString CssDeclarations::Value(const QString& name) const
{
    // A declaration with an empty value returns an empty but not null text, because null is kept
    // for a missing name.
    for (const auto& [key, value] : m_declarations)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? u""_qs : value;
    return QString();
}

void CssDeclarations::SetValue(const QString& name, const QString& value)
{
    bool set = false;
    for (qsizetype i = 0; i < m_declarations.size();) {
        if (m_declarations[i].first.compare(name, Qt::CaseInsensitive) != 0) {
            ++i;
        } else if (!set) {
            m_declarations[i].second = value;
            set = true;
            ++i;
        } else {
            // The index stays put here, as the next declaration has moved into this place.
            m_declarations.removeAt(i);
        }
    }
    if (!set)
        m_declarations.append({name, value});
}

void CssDeclarations::Remove(const QString& name)
{
    m_declarations.removeIf([&name](const auto& declaration) {
        return declaration.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString CssDeclarations::Text() const
{
    QStringList parts;
    for (const auto& [name, value] : m_declarations)
        parts << name + u": "_qs + value;
    return parts.join(u"; "_qs);
}

QString CssDeclarations::Quote(const QString& text)
{
    QString quoted = u"\""_qs;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        if (c == u'\n' || c == u'\r') {
            // The space ends the escape, so a letter or digit that follows is not read as part of
            // the number.
            quoted += c == u'\n' ? u"\\a "_qs : u"\\d "_qs;
            continue;
        }
        quoted += c;
    }
    return quoted + u'"';
}

QString CssDeclarations::Unquote(const QString& value)
{
    if (value.size() < 2 || (value.front() != u'"' && value.front() != u'\'') || value.back() != value.front())
        return value;
    QString text;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        QChar c = value[i];
        // The closing quote is never taken as an escaped character, which the limit of two
        // ensures.
        if (c == u'\\' && i + 2 < value.size()) {
            c = value[++i];
            // For "\a " the 'a' and the space become one line feed. A real backslash before an 'a'
            // was doubled by Quote, so it comes out as a backslash here and the 'a' follows as
            // text.
            if ((c == u'a' || c == u'd') && i + 1 < value.size() - 1 && value[i + 1] == u' ') {
                text += c == u'a' ? u'\n' : u'\r';
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}
