/*
 * Splits one content line in a single forward scan and undoes the escapes of TEXT values. Parse
 * moves one index from the name over the parameters to the colon and refuses the whole line at the
 * first character that does not fit. The value is stored raw, because not every property holds
 * TEXT; the caller applies UnescapeText or SplitTextList where escapes count.
 */
#include "plugins/calendar/import/CICalContentLine.h"

namespace {
bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

qsizetype NameEnd(QStringView line, qsizetype from)
{
    while (from < line.size() && IsNameChar(line[from]))
        ++from;
    return from;
}
} // namespace

std::optional<CICalContentLine> CICalContentLine::Parse(QStringView line)
{
    CICalContentLine out;
    qsizetype pos = NameEnd(line, 0);
    if (pos == 0)
        return std::nullopt;
    out.name = line.left(pos).toString().toUpper();
    while (pos < line.size() && line[pos] == u';') {
        const qsizetype nameStart = pos + 1;
        pos = NameEnd(line, nameStart);
        if (pos == nameStart || pos >= line.size() || line[pos] != u'=')
            return std::nullopt;
        Parameter parameter;
        parameter.name = line.mid(nameStart, pos - nameStart).toString().toUpper();
        // On entry pos stands on the '=' or on a ',', so the increment steps over it. An empty
        // value is kept: "X=,a" gives "" and "a".
        do {
            ++pos;
            if (pos < line.size() && line[pos] == u'"') {
                const qsizetype close = line.indexOf(u'"', pos + 1);
                if (close < 0)
                    return std::nullopt;
                parameter.values.append(line.mid(pos + 1, close - pos - 1).toString());
                pos = close + 1;
            } else {
                const qsizetype start = pos;
                while (pos < line.size() && line[pos] != u',' && line[pos] != u';' && line[pos] != u':' && line[pos] != u'"')
                    ++pos;
                parameter.values.append(line.mid(start, pos - start).toString());
            }
        } while (pos < line.size() && line[pos] == u',');
        out.parameters.push_back(std::move(parameter));
    }
    // Text directly after a closing quote, as in X="a"b:c, also ends up here and refuses the line.
    if (pos >= line.size() || line[pos] != u':')
        return std::nullopt;
    out.value = line.mid(pos + 1).toString();
    return out;
}

// The comparison is exact, so the name has to be passed in upper case.
QString CICalContentLine::Param(QStringView name) const
{
    for (const Parameter& parameter : parameters)
        if (parameter.name == name && !parameter.values.isEmpty())
            return parameter.values.front();
    return QString();
}

bool CICalContentLine::HasParam(QStringView name) const
{
    for (const Parameter& parameter : parameters)
        if (parameter.name == name)
            return true;
    return false;
}

QString CICalContentLine::UnescapeText(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u'n' || next == u'N')
            out += QStringLiteral("\r\n");
        else
            out += next;
    }
    return out;
}

QStringList CICalContentLine::SplitTextList(QStringView value)
{
    QStringList items;
    qsizetype start = 0;
    // Runs one step past the end so that the last item is stored too; "a\,b,c" gives "a,b" and
    // "c", and an empty value gives one empty item.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i + 1 < value.size() && value[i] == u'\\') {
            ++i;
            continue;
        }
        if (i == value.size() || value[i] == u',') {
            items.append(UnescapeText(value.mid(start, i - start)));
            start = i + 1;
        }
    }
    return items;
}
