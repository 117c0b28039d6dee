#include "modules/addressbook/RecipientText.h"

QStringList RecipientText::Split(const QString& text)
{
    QString marked = text;
    bool quoted = false;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            // A comma before another address separates; one inside "Surname, First" does not.
            for (qsizetype j = i + 1; j < marked.size(); ++j) {
                const QChar next = marked.at(j);
                if (next == u',' || next == u';')
                    break;
                if (next == u'@') {
                    marked[i] = u';';
                    break;
                }
            }
        }
    }
    QStringList items;
    for (const QString& piece : marked.split(u';')) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

bool RecipientText::SameNoCase(const QString& a, const QString& b)
{
    // Compared in place: name resolution runs this over every entry of the book.
    return QStringView(a).trimmed().compare(QStringView(b).trimmed(), Qt::CaseInsensitive) == 0;
}
