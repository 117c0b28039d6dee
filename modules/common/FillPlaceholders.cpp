#include "modules/common/FillPlaceholders.h"

QString FillPlaceholders(QString text, const QStringList& values)
{
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(u"%s"_qs, from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // A value that itself holds "%s" is not filled again.
        from = at + value.size();
    }
    return text;
}
