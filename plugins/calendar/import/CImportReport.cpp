#include "plugins/calendar/import/CImportReport.h"

namespace {
// At most this many lines per heading: a damaged folder can hold thousands of files.
constexpr qsizetype kLinesShown = 30;

void AppendSection(QString& out, const QString& heading, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    if (!out.isEmpty())
        out += QStringLiteral("\n\n");
    out += heading;
    for (qsizetype i = 0; i < lines.size() && i < kLinesShown; ++i)
        out += QStringLiteral("\n") + lines[i];
    if (lines.size() > kLinesShown)
        out += QStringLiteral("\n(+%1)").arg(lines.size() - kLinesShown);
}
} // namespace

QString CImportReport::Text(const QString& skippedHeading, const QString& approximatedHeading) const
{
    QString out;
    AppendSection(out, skippedHeading, m_skipped);
    AppendSection(out, approximatedHeading, m_approximated);
    return out;
}
