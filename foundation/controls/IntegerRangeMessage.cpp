/*
 * Puts the two limits into the first two %d marks of a language line, minimum first, and shows it
 * as a warning; missing marks are skipped.
 */
#include "foundation/controls/IntegerRangeMessage.h"

#include "foundation/LangLine.h"
#include "platform/DialogService.h"

namespace {
constexpr int kLangRange = 9460;
}

void ShowIntegerRangeMessage(int minimum, int maximum)
{
    QString text = LangLine(kLangRange);
    for (const int limit : {minimum, maximum}) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(limit));
    }
    DialogService::MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
}
