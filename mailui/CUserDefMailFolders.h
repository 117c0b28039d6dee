#pragma once
// The user's own mail folders: every sub-folder of the mail root named "USER_" + name, in
// name order, with the tree item that shows it where a tree does.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class BCMenu;
class QIcon;
class QTreeWidget;
class QTreeWidgetItem;

class CUserDefMailFolders {
public:
    struct Entry {
        QTreeWidgetItem* item = nullptr;
        QString identifier;
        QString name;
    };

    // TRUE also when there are none.
    BOOL Load();
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Inserts every folder under parent; gives the item of the folder named match, if any.
    void InsertIntoTree(QTreeWidgetItem* parent, const QIcon& icon, const QString& match,
                        QTreeWidgetItem** matched);
    BOOL IsUserFolderItem(const QTreeWidgetItem* item) const;
    // A separator and one item per folder (commands first, first + 1, ...), when there
    // are any.
    void AppendMenuItems(BCMenu& menu, UINT first) const;

    static void GetBuiltInFolderIds(QStringList& out);
    void GetUserFolderIds(QStringList& out) const;
    void GetAllFolderIds(QStringList& out) const;

private:
    std::vector<Entry> m_entries;
};
