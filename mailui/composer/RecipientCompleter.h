#pragma once
// Completes the address being typed in a recipient row: the text after the last ";" is
// matched against the address book's contacts ("name <address>" and the bare address), and
// a chosen contact replaces only that part.
#include <QCompleter>

class RecipientCompleter : public QCompleter {
    Q_OBJECT
public:
    // contacts: "name<TAB>address" per contact, as the address book lists them.
    RecipientCompleter(const QStringList& contacts, QObject* parent = nullptr);
    // The entries offered for the contacts.
    static QStringList Entries(const QStringList& contacts);

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;
};
