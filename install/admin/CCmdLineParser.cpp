/*
 * Cuts one command line string into options in a single pass made by the constructor; HasKey and
 * GetVal then only look into the map. For "/update /user:ann" the first name ends at the blank and
 * gets an empty value, the second ends at the colon and gets "ann". Names go through Folded on
 * storing and on lookup alike, so both sides use the same form.
 */
#include "install/admin/CCmdLineParser.h"

#include <algorithm>

namespace {
qsizetype FindOptionStart(const QString& text, qsizetype from)
{
    const qsizetype dash = text.indexOf(u'-', from);
    const qsizetype slash = text.indexOf(u'/', from);
    if (dash < 0)
        return slash;
    if (slash < 0)
        return dash;
    return std::min(dash, slash);
}
} // namespace

CCmdLineParser::CCmdLineParser(const QString& commandLine, bool caseSensitive)
    : m_commandLine(commandLine)
    , m_caseSensitive(caseSensitive)
{
    const QString& text = m_commandLine;
    qsizetype position = 0;
    for (;;) {
        const qsizetype marker = FindOptionStart(text, position);
        if (marker < 0 || marker + 1 >= text.size())
            return;
        const qsizetype nameStart = marker + 1;
        qsizetype end = nameStart;
        // Only a blank or a colon ends a name, so a dash or slash further inside belongs to it.
        while (end < text.size() && text[end] != u' ' && text[end] != u':')
            ++end;
        if (end >= text.size()) {
            Store(text.mid(nameStart), QString());
            return;
        }
        const QString name = text.mid(nameStart, end - nameStart);
        if (text[end] == u' ' || end + 1 == text.size()) {
            Store(name, QString());
            position = end + 1;
            continue;
        }
        qsizetype valueStart = end + 1;
        QChar closing = u' ';
        if (text[valueStart] == u'"') {
            closing = u'"';
            ++valueStart;
        }
        const qsizetype valueEnd = text.indexOf(closing, valueStart);
        // A value whose closing quote or blank does not come runs to the end of the text.
        if (valueEnd < 0) {
            Store(name, text.mid(valueStart));
            return;
        }
        Store(name, text.mid(valueStart, valueEnd - valueStart));
        // The search goes on behind the value, so the slashes in /cvPath:/opt/calvoro start no
        // option.
        position = valueEnd + 1;
    }
}

QString CCmdLineParser::Folded(const QString& name) const
{
    return m_caseSensitive ? name : name.toLower();
}

void CCmdLineParser::Store(const QString& name, const QString& value)
{
    if (!name.isEmpty())
        m_options.emplace(Folded(name), value);
}

bool CCmdLineParser::HasKey(const QString& name) const
{
    return m_options.count(Folded(name)) != 0;
}

std::optional<QString> CCmdLineParser::GetVal(const QString& name) const
{
    const auto found = m_options.find(Folded(name));
    if (found == m_options.end())
        return std::nullopt;
    return found->second;
}
