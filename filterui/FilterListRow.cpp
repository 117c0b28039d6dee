/*
 * Turns a filter into display strings in the order in which both filter lists insert their
 * columns, so a change of order here must be matched there.
 */
#include "filterui/FilterListRow.h"

#include "foundation/LangLine.h"
#include "foundation/Utilities.h"
#include "mail/filters/EvaluateRules.h"

#include <QDateTime>
#include <QLocale>

namespace {
constexpr int kLangYes = 195;
constexpr int kLangNo = 196;
} // namespace

QString FilterLastUseText(const CSpamFilter& filter)
{
    // An unused filter's tLastUse is not read; a value of 0 would otherwise show as a date around
    // the start of 1970.
    if (filter.nUseCount == 0)
        return QString();
    const QDateTime used = QDateTime::fromSecsSinceEpoch(filter.tLastUse);
    const QTime time = used.time();
    return QStringLiteral("%1 - %2").arg(QLocale().toString(used.date(), QStringLiteral("MMMM dd, yyyy")),
                                         FormatTimeOfDay(time.hour(), time.minute(), time.second(), FALSE, FALSE));
}

std::vector<QString> FilterRowTexts(const CSpamFilter& filter, int textLimit)
{
    return {filter.sText.left(textLimit),
            GetFilterMatchName(filter.nMatch),
            GetFilterActionName(filter.nAction),
            LangLine(filter.bCaseSensitive ? kLangYes : kLangNo),
            QString::number(filter.nUseCount),
            FilterLastUseText(filter)};
}
