/*
 * Offers contact entries for the last recipient in a semicolon-separated row. Entries builds the
 * sorted list once, at construction; after that splitPath cuts the typed text down to the part to
 * match, and pathFromIndex puts the chosen entry back behind the earlier recipients.
 */
#include "mailui/composer/RecipientCompleter.h"

#include <QLineEdit>
#include <QStringListModel>

RecipientCompleter::RecipientCompleter(const QStringList& contacts, QObject* parent)
    : QCompleter(parent)
{
    setModel(new QStringListModel(Entries(contacts), this));
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchStartsWith);
    setCompletionMode(QCompleter::PopupCompletion);
}

QStringList RecipientCompleter::Entries(const QStringList& contacts)
{
    QStringList entries;
    entries.reserve(contacts.size() * 2);
    for (const QString& contact : contacts) {
        const QString name = contact.section(u'\t', 0, 0).trimmed();
        const QString address = contact.section(u'\t', 1).trimmed();
        if (address.isEmpty())
            continue;
        // The bare address is an entry of its own because matching is by prefix: typing the start
        // of the address would not find "name <address>".
        entries << address;
        if (!name.isEmpty() && name != address)
            entries << QStringLiteral("%1 <%2>").arg(name, address);
    }
    entries.removeDuplicates();
    entries.sort(Qt::CaseInsensitive);
    return entries;
}

QStringList RecipientCompleter::splitPath(const QString& path) const
{
    // "Ann; Bo" is matched as "Bo"; without a semicolon the whole text is used.
    return {path.section(u';', -1).trimmed()};
}

QString RecipientCompleter::pathFromIndex(const QModelIndex& index) const
{
    const QString chosen = QCompleter::pathFromIndex(index);
    const auto* edit = qobject_cast<const QLineEdit*>(widget());
    if (!edit)
        return chosen;
    const QString text = edit->text();
    const qsizetype separator = text.lastIndexOf(u';');
    if (separator < 0)
        return chosen;
    // With "Ann; Bo" typed and "Bob" chosen, the row becomes "Ann; Bob".
    return text.left(separator + 1) + u' ' + chosen;
}
