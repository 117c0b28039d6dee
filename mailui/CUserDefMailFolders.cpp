#include "mailui/CUserDefMailFolders.h"

#include "foundation/BCMenu.h"
#include "mail/store/MailFolders.h"
#include "mailui/FolderChoice.h"

#include <QDir>
#include <QTreeWidgetItem>

BOOL CUserDefMailFolders::Load()
{
    m_entries.clear();
    const QString prefix = QString::fromLatin1(kUserFolderPrefix);
    const QStringList folders =
        QDir(GetMailRoot()).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
        m_entries.push_back({nullptr, folder, folder.mid(prefix.size())});
    return TRUE;
}

void CUserDefMailFolders::InsertIntoTree(QTreeWidgetItem* parent, const QIcon& icon, const QString& match,
                                         QTreeWidgetItem** matched)
{
    for (Entry& entry : m_entries) {
        entry.item = new QTreeWidgetItem(parent, {entry.name});
        entry.item->setIcon(0, icon);
        if (matched != nullptr && !match.isEmpty() && entry.name == match)
            *matched = entry.item;
    }
}

BOOL CUserDefMailFolders::IsUserFolderItem(const QTreeWidgetItem* item) const
{
    for (const Entry& entry : m_entries) {
        if (entry.item == item)
            return TRUE;
    }
    return FALSE;
}

void CUserDefMailFolders::AppendMenuItems(BCMenu& menu, UINT first) const
{
    if (m_entries.empty())
        return;
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    const QIcon& picture = CreateFolderImageList()[4];
    for (size_t n = 0; n < m_entries.size(); ++n)
        menu.AppendODMenu(m_entries[n].name, MF_STRING, first + UINT(n), picture);
}

void CUserDefMailFolders::GetBuiltInFolderIds(QStringList& out)
{
    out << QString::fromLatin1(kDraftsFolder) << QString::fromLatin1(kSentFolder) << QString::fromLatin1(kTrashFolder)
        << QString::fromLatin1(kSpamFolder);
}

void CUserDefMailFolders::GetUserFolderIds(QStringList& out) const
{
    for (const Entry& entry : m_entries)
        out << entry.identifier;
}

void CUserDefMailFolders::GetAllFolderIds(QStringList& out) const
{
    GetBuiltInFolderIds(out);
    GetUserFolderIds(out);
}
