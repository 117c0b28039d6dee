#pragma once
// Turns the items of one address field into recipients against a container's book:
// alternating display names and addresses, with the field's selection rebuilt item by item
// so that a choice between entries of the same name is remembered for the next time.
#include "modules/addressbook/ContainerTables.h"

#include <QStringList>

class QWidget;

class NameResolver {
public:
    // noDialogs: nothing may be asked; owner: the owner of the dialogs otherwise.
    NameResolver(int containerId, CWabSession& book, Selection& selection, bool noDialogs, QWidget* owner,
                 bool expandGroups);

    // S_OK with the pairs in output; E_UNEXPECTED when the user cancelled a dialog (the
    // selection is then as it was before).
    HRESULT Resolve(const QStringList& items, QStringList& output);

    // How CountMatches compares: 0 the exact display name, 1 the address ignoring case,
    // 2 both.
    enum MatchMode { ByName = 0, ByAddress = 1, ByNameAndAddress = 2 };
    // Adds 1 to count and sets index for every matching record of the book.
    static void CountMatches(const CWabSession& book, const QString& name, const QString& address, int& count,
                             int& index, MatchMode mode);

private:
    void Take(const CWabEntry& entry, const QByteArray& id, QStringList& output);
    // false when the user cancelled.
    bool ResolveAmbiguous(const QString& item, const QString& name, int position, QStringList& output);
    bool ResolveUnknown(const QString& item, const QString& name, const QString& address, QStringList& output);

    const int m_containerId;
    CWabSession& m_book;
    Selection& m_selection;
    Selection m_earlier;
    const bool m_noDialogs;
    QWidget* const m_owner;
    const bool m_expandGroups;
};
