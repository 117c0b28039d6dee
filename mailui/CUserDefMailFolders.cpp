/*
 * Keeps a list of the user's mail folders that links the directory on disk, the display name and
 * the tree item. Load reads the directories without items, and InsertIntoTree or AddFolder
 * supplies the items by which the lookups, Rename and RemoveFolder find an entry. Rename changes
 * the disk first and the entry afterwards. CreateNewFolder works on the disk alone, so the new
 * folder gets its entry through AddFolder or another Load.
 */
#include "mailui/CUserDefMailFolders.h"

#include "foundation/BCMenu.h"
#include "foundation/LangLine.h"
#include "platform/DialogService.h"
#include "mail/store/MailFolders.h"
#include "mailui/FolderChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <cerrno>

// Discards the old entries with their item pointers, so the folders must be inserted into the tree
// again afterwards. A directory "USER_Work" gives the identifier "USER_Work" and the name "Work".
BOOL CUserDefMailFolders::Load()
{
    m_entries.clear();
    const QString prefix = QString::fromLatin1(kUserFolderPrefix);
    const QStringList folders =
        QDir(GetMailRoot()).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::CaseSensitive, QDir::Name);
    for (const QString& folder : folders)
        m_entries.push_back({nullptr, folder, folder.mid(prefix.size())});
    return TRUE;
}

// Overwrites the item pointer of every entry, so after a second call the items of the earlier tree
// are no longer recognised. Without a match *matched stays untouched, so the caller must
// initialise it.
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

QString CUserDefMailFolders::GetDirectoryName(const QTreeWidgetItem* item) const
{
    for (const Entry& entry : m_entries) {
        if (entry.item == item)
            return entry.identifier;
    }
    return {};
}

// Records the folder without creating a directory. The entry goes to the end, out of name order,
// until the next Load.
void CUserDefMailFolders::AddFolder(QTreeWidgetItem* item, const QString& name)
{
    m_entries.push_back({item, QString::fromLatin1(kUserFolderPrefix) + name, name});
}

// Drops the entry alone; the directory and the tree item remain for the caller to deal with.
void CUserDefMailFolders::RemoveFolder(const QTreeWidgetItem* item)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->item == item) {
            m_entries.erase(entry);
            // Erasing invalidates the iterator, so the loop must not go on.
            return;
        }
    }
}

namespace {
void ShowFileError(const QString& text)
{
    DialogService::MessageBox(text.left(500), LangLine(45), MB_OK | MB_ICONERROR);
}

QString UserFolderPath(const QString& name)
{
    return GetMailRoot() + QLatin1Char('/') + QString::fromLatin1(kUserFolderPrefix) + name;
}
} // namespace

// Separators are refused because UserFolderPath joins the name into a path: "a/b" would mean a
// folder b inside "USER_a".
bool CUserDefMailFolders::IsAcceptableFolderName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// An item without an entry gives FALSE with no message box. The text of the tree item is not
// changed here.
BOOL CUserDefMailFolders::Rename(const QString& newName, const QTreeWidgetItem* item)
{
    for (Entry& entry : m_entries) {
        if (entry.item != item)
            continue;
        if (!IsAcceptableFolderName(newName)) {
            ShowFileError(newName + QStringLiteral(": ") + qt_error_string(EINVAL));
            return FALSE;
        }
        // Giving a folder the name it already has is refused as well, since its own directory is
        // then found at the target.
        const QString target = UserFolderPath(newName);
        // A rename onto an existing folder would merge into it or replace it.
        if (QFileInfo::exists(target)) {
            ShowFileError(target + QStringLiteral(": ") + qt_error_string(EEXIST));
            return FALSE;
        }
        if (!QDir().rename(UserFolderPath(entry.name), target)) {
            ShowFileError(target + QStringLiteral(": ") + qt_error_string(errno));
            return FALSE;
        }
        // Updated after the disk rename has succeeded, so that a failure leaves the entry naming
        // the directory that still exists.
        entry.name = newName;
        entry.identifier = QString::fromLatin1(kUserFolderPrefix) + newName;
        return TRUE;
    }
    return FALSE;
}

QString CUserDefMailFolders::CreateNewFolder()
{
    const QString base = LangLine(1369);
    QString name = base;
    // With the base name and "[1]" taken, the loop stops at "[2]". If every name is taken it ends
    // with "[999]", and mkdir below then fails and reports it.
    for (int n = 1; n <= 999 && QFileInfo::exists(UserFolderPath(name)); ++n)
        name = QStringLiteral("%1[%2]").arg(base).arg(n);
    // Cleared so that an error left by an earlier call is not reported; if the failure sets none,
    // the message falls back to EEXIST.
    errno = 0;
    if (!QDir().mkpath(GetMailRoot()) || !QDir().mkdir(UserFolderPath(name))) {
        ShowFileError(UserFolderPath(name) + QStringLiteral(": ") + qt_error_string(errno ? errno : EEXIST));
        return {};
    }
    return name;
}

// The command id is first plus the position in m_entries, so a chosen id leads back to
// Entries()[id - first] as long as the entries have not changed since the menu was filled.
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

// Appends to out without clearing it, the built-in folders before the user's.
void CUserDefMailFolders::GetAllFolderIds(QStringList& out) const
{
    GetBuiltInFolderIds(out);
    GetUserFolderIds(out);
}
