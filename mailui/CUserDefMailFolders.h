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
    // The folder identifier of the item ("USER_" + name), empty for an item that is none.
    QString GetDirectoryName(const QTreeWidgetItem* item) const;
    // The record of a folder inserted into a tree by other means.
    void AddFolder(QTreeWidgetItem* item, const QString& name);
    void RemoveFolder(const QTreeWidgetItem* item);
    // Renames the item's folder on disk; on failure the user is told why in an "ERROR!"
    // box and nothing changes. Names are checked first (IsAcceptableFolderName).
    BOOL Rename(const QString& newName, const QTreeWidgetItem* item);
    // Creates "New folder", or "New folder[n]" with the first free n up to 999, and gives
    // its name; empty after telling the user why it could not be created.
    static QString CreateNewFolder();
    // A name that stays one folder inside the mail root: not empty, no "/", "\", NUL or
    // other control characters, not "." or "..", no blanks at either end.
    static bool IsAcceptableFolderName(const QString& name);
    // A separator and one item per folder (commands first, first + 1, ...), when there
    // are any.
    void AppendMenuItems(BCMenu& menu, UINT first) const;

    static void GetBuiltInFolderIds(QStringList& out);
    void GetUserFolderIds(QStringList& out) const;
    void GetAllFolderIds(QStringList& out) const;

private:
    std::vector<Entry> m_entries;
};
