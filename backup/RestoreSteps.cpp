/*
 * Checks a backup folder and puts its parts back into the program's folders and registry keys.
 * CheckBackup only reads; RunRestore changes things and does no check of its own, so it has to be
 * called second and only after an empty answer. RunRestore sends each part to its own Restore
 * function, which finds its source with Entry, makes sure of the target folder and reports success
 * as a bool. Reminders and filters are added under new names where a name is taken, the pop-up
 * list is merged, and the tray menu is replaced as a whole.
 */
#include "backup/RestoreSteps.h"

#include "backup/BackupChecksums.h"
#include "backup/RegistryExportText.h"
#include "foundation/DataFolders.h"
#include "foundation/FolderMirror.h"
#include "foundation/LangLine.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "modules/clients/AddressBookBackupClient.h"
#include "platform/CArchive.h"
#include "platform/CArchiveException.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <set>

using namespace BackupLayout;

namespace {
// The highest number tried in the pop-up list, so it has 1000 places, "000" to "999".
constexpr int kMaxListEntries = 999;
// Bounds the search for a free filter name, so the loop ends even in a crowded folder.
constexpr int kMaxRenumbering = 100000;

QString Data(LPCWSTR folder)
{
    return QString::fromUtf16(folder);
}


// Tells the user itself, so callers just return. It runs before they create a folder or a key.
bool ProductKeyChecked()
{
    if (ProductKeyOpens())
        return true;
    DialogService::MessageBox(kNotInstalledText, QString(), MB_OK);
    return false;
}

// A missing file and an empty one both give empty bytes; callers that must tell them apart pass
// ok.
QByteArray ReadAll(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

// For an entry that is not there it returns the path it would have had, which then fails to open
// and can still be named in a message.
QString Entry(const QString& folder, const QString& name)
{
    const QString found = FindBackupEntry(folder, name);
    return found.isEmpty() ? folder + u'/' + name : found;
}

// Every record of the address book's backup file is there and nothing follows them.
bool IsWholeAddressBookFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        CArchive archive(&file, CArchive::load);
        int32_t version = 0, count = 0;
        archive >> version >> count;
        // A negative count skips the loop and is refused below; a count larger than the file can
        // fill ends in the exception.
        for (int32_t i = 0; i < count; ++i) {
            int32_t recordVersion = 0, type = 0;
            QString name, address, members;
            archive >> recordVersion >> name >> address >> type >> members;
        }
        return count >= 0 && archive.BytesLeft() == 0;
    } catch (const CArchiveException&) {
        return false;
    }
}

// Without a checksum file (a backup of an older version): what can be parsed is parsed
// whole before anything is restored.
QString CheckWithoutChecksums(const QString& folder, const std::set<Item>& items)
{
    auto damaged = [](const QString& path) { return QStringLiteral("The file %1 is damaged or cut short.").arg(path); };
    // A missing export file is passed over and only one that opens but does not parse refuses the
    // restore. The address book differs: once ticked, it must be present and whole.
    if (items.count(Configuration)) {
        for (const KeyExport& e : kKeyExports) {
            bool readable = false;
            const QString path = Entry(folder, QString::fromLatin1(e.file));
            const QByteArray bytes = ReadAll(path, &readable);
            if (readable && !IsWholeTypedExport(bytes))
                return damaged(path);
        }
    }
    if (items.count(PluginsAndKillList)) {
        // The plugin files and this list share the plain record form, so one check serves them
        // all. Folders among the plugins are not parsed.
        QStringList plain{Entry(folder, kWindowsToKillMore)};
        const QString plugins = Entry(folder, kPlugins);
        for (const QString& name : QDir(plugins).entryList(QDir::Files))
            plain << plugins + u'/' + name;
        for (const QString& path : plain) {
            bool readable = false;
            const QByteArray bytes = ReadAll(path, &readable);
            if (readable && !IsWholePlainExport(bytes))
                return damaged(path);
        }
    }
    if (items.count(AddressBook) && !IsWholeAddressBookFile(Entry(folder, kAddressBook)))
        return damaged(Entry(folder, kAddressBook));
    return {};
}


// Gives an empty text for a missing value, another type and an empty value alike; the search for a
// free place below counts on that.
QString RegString(HKEY key, const QString& name)
{
    const std::u16string value = name.toStdU16String();
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(value.c_str()), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    std::u16string text(size / 2, u'\0');
    RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(value.c_str()), nullptr, &type,
                     reinterpret_cast<LPBYTE>(text.data()), &size);
    return QString::fromStdU16String(text.substr(0, text.find(u'\0')));
}
} // namespace

// Makes missing parent folders as well, and shows the message itself on failure, so callers need
// only return false.
bool EnsureFolder(const QString& path)
{
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return true;
    DialogService::MessageBox(QStringLiteral("Can't create directory for e-mails"), path, MB_OK | MB_ICONERROR);
    return false;
}

// Returns the path with the spelling found on disk, which matters where file names are
// case-sensitive, or an empty text when nothing matches.
QString FindBackupEntry(const QString& folder, const QString& name)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir::cleanPath(folder) + u'/' + entry;
    }
    return {};
}

QString NextDropInName(const QString& name)
{
    // A name shorter than "NNN.dat" has no number to count up: it starts at 001.
    if (name.size() < 7) {
        const QString stem = name.endsWith(u".dat"_qs, Qt::CaseInsensitive) ? name.chopped(4) : name;
        return stem + u"001.dat"_qs;
    }
    bool isNumber = false;
    int number = name.right(7).left(3).toInt(&isNumber);
    // toInt would accept "-12" or "+12" as a number, so a sign sends the count back to the start:
    // "x-12.dat" gives "x001.dat".
    if (!isNumber || name.right(7).left(3).startsWith(u'-') || name.right(7).left(3).startsWith(u'+'))
        number = 0;
    // "a009.dat" becomes "a010.dat" and "a999.dat" becomes "a1000.dat"; the next step reads only
    // "000" and gives "a1001.dat". A name without a number loses its last three letters to the
    // count: "spam.dat" becomes "s001.dat".
    ++number;
    const QString digits = number < 10 ? QStringLiteral("00%1").arg(number)
                           : number < 100 ? QStringLiteral("0%1").arg(number)
                                          : QString::number(number);
    return name.left(name.size() - 7) + digits + u".dat"_qs;
}

bool RestoreReminders(const QString& folder)
{
    const QString calendar = Data(GetCalendarFolder());
    if (!EnsureFolder(calendar))
        return false;
    const QString source = Entry(folder, kReminders);
    bool ok = true;
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.cal")}, QDir::Files, QDir::Name)) {
        // "x.cal" arrives as "x.cal_import"; if that is taken, "0_x.cal_import" and
        // "1_x.cal_import" follow, up to 99. The number is filled in before the name, so a percent
        // sign in the name does no harm.
        QString to = calendar + u'/' + name + u"_import"_qs;
        for (int i = 0; QFileInfo::exists(to) && i <= 99; ++i)
            to = calendar + QStringLiteral("/%1_%2_import").arg(i).arg(name);
        // The copy stands before "&& ok", so the remaining files are still copied after one has
        // failed.
        ok = CopyFileSafely(source + u'/' + name, to) && ok;
    }
    return ok;
}

bool RestoreFilters(const QString& folder)
{
    const QString filters = Data(GetFiltersFolder());
    if (!EnsureFolder(filters))
        return false;
    const QString source = Entry(folder, kFilters);
    bool ok = true;
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
        QString target = name;
        // Filters already present keep their files: if "mine001.dat" exists, the backup's file of
        // that name becomes "mine002.dat".
        for (int tries = 0; QFileInfo::exists(filters + u'/' + target) && tries < kMaxRenumbering; ++tries)
            target = NextDropInName(target);
        ok = CopyFileSafely(source + u'/' + name, filters + u'/' + target) && ok;
    }
    const QString collection = source + u'/' + kFilterCollection;
    // The collection is optional; without it only the single filter files are restored and that is
    // no failure.
    if (QFileInfo(collection).isReadable()) {
        CSpamFilterCollection backedUp(collection, FALSE);
        ok = backedUp.ExportFiltersAsFiles(filters) && ok;
    }
    return ok;
}

bool RestoreConfiguration(const QString& folder)
{
    bool ok = true;
    for (const KeyExport& e : kKeyExports) {
        const QString path = Entry(folder, QString::fromLatin1(e.file));
        // The other keys are merged: values that the file does not name keep their present
        // contents.
        if (QString::fromLatin1(e.subKey) != u"TrayMenu") {
            ImportRegistryFile(path, SubKeyPath(e.subKey));
            continue;
        }
        // The tray menu is the backup's, whole: replaced in one step, or left as it was
        // when the backup holds none.
        bool readable = false;
        const QByteArray bytes = ReadAll(path, &readable);
        // Tested before the key is created or opened, because importing an empty list would clear
        // the user's menu.
        if (!readable)
            continue;
        const std::u16string key = SubKeyPath(e.subKey).toStdU16String();
        HKEY tray = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &tray, nullptr) != ERROR_SUCCESS) {
            ok = false;
            continue;
        }
        ok = RegReplaceKeyContents(tray, ImportableValues(bytes)) == ERROR_SUCCESS && ok;
        RegCloseKey(tray);
    }
    return ok;
}

bool RestorePlugins(const QString& folder)
{
    if (!ProductKeyChecked())
        return false;
    const QString plugins = Data(GetPluginsFolder(FALSE));
    if (!EnsureFolder(plugins))
        return false;
    const QString source = Entry(folder, kPlugins);
    bool ok = true;
    for (const QFileInfo& entry : QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        // Very short names and partial copies are passed over, so neither becomes a plugin folder
        // or key.
        if (entry.fileName().size() <= 3 || IsPartialCopyName(entry.fileName()))
            continue;
        if (entry.isDir()) {
            const QString to = plugins + u'/' + entry.fileName();
            ok = QDir().mkpath(to) && CopyFolderFiles(entry.filePath(), to) && ok;
        } else {
            // Only the last suffix is dropped to get the key's name: "a.b.txt" goes to the sub-key
            // "a.b".
            ok = ImportRegistryFile(entry.filePath(), kPluginsKey + u'\\' + entry.completeBaseName()) && ok;
        }
    }
    return ok;
}

// Adds the backup's texts to the list already stored instead of replacing it, then imports the
// second file, which holds the key's other values.
bool RestoreWindowsToKill(const QString& folder)
{
    const std::u16string path = kWindowsToKillKey.toStdU16String();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(path.c_str()), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        DialogService::MessageBox(QStringLiteral("XXX Can't create registry key for pop-up killer list!"), QString(),
                                  MB_OK);
        return false;
    }
    bool ok = true;
    const QByteArray bytes = ReadAll(Entry(folder, kWindowsToKill));
    qsizetype start = 0;
    // Each line ends at its CR and the next one starts two bytes on, past the LF: in "a\r\nb\r\n"
    // the lines end at 1 and 4. Bytes after the last CR are not used.
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; start = cr + 2, cr = bytes.indexOf('\r', start)) {
        const QString line = FromSystemCodePage(std::string_view(bytes.constData() + start, size_t(cr - start)));
        int free = -1;
        bool present = false;
        // The places are read afresh for every line, so a text repeated in the file is stored
        // once. The search stops at the first empty place, which is taken as the end of the list.
        for (int n = 0; n <= kMaxListEntries; ++n) {
            const QString stored = RegString(key, NumberedValueName(n));
            if (stored.isEmpty()) {
                free = n;
                break;
            }
            if (stored == line) {
                present = true;
                break;
            }
        }
        // A text already stored is left alone, so restoring twice adds nothing. With all places
        // taken, free stays -1 and the line is passed over.
        if (present || free < 0)
            continue;
        const std::u16string name = NumberedValueName(free).toStdU16String();
        const std::u16string text = line.toStdU16String();
        ok = RegSetValueExW(key, reinterpret_cast<LPCWSTR>(name.c_str()), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2)) ==
                 ERROR_SUCCESS &&
             ok;
    }
    RegCloseKey(key);
    const QString more = Entry(folder, kWindowsToKillMore);
    // This file is optional, and its absence does not count as a failure.
    if (QFileInfo::exists(more))
        ok = ImportRegistryFile(more, kWindowsToKillKey) && ok;
    return ok;
}

bool RestoreAddressBook(const QString& folder)
{
    return SaveRestoreAddressBook(Entry(folder, kAddressBook), FALSE, FALSE) != FALSE;
}

bool RestoreEmoticons(const QString& folder)
{
    const QString emoticons = Data(GetEmoticonsFolder());
    // Comes before EnsureFolder, so that no folder is made from a path too short to be a real one.
    if (emoticons.size() <= 4) {
        DialogService::MessageBox(kNotInstalledText, QString(), MB_OK);
        return false;
    }
    if (!EnsureFolder(emoticons))
        return false;
    return CopyFolderTree(Entry(folder, kEmoticons), emoticons) != FALSE;
}

bool RestoreEmailMessages(const QString& folder)
{
    if (!ProductKeyChecked())
        return false;
    const QString mail = Data(GetEmailMessagesFolder());
    if (!EnsureFolder(mail))
        return false;
    return MirrorFolder(Entry(folder, kEmailMessages), mail, {false, false, {}}) != FALSE;
}

// Returns an empty text when the restore may go ahead, otherwise the message to show.
QString CheckBackup(const QString& folder, const std::vector<Item>& items)
{
    BackupChecksums sums(folder);
    BackupChecksums::Entries entries;
    // As a set, a part listed twice is checked only once.
    const std::set<Item> chosen(items.begin(), items.end());
    switch (sums.Read(entries)) {
    case BackupChecksums::State::Unfinished:
        return QStringLiteral("The backup in %1 was not finished (%2 is still there): it was stopped while it was "
                              "being made. Nothing was restored; make the backup again.")
            .arg(folder, QDir(folder).filePath(BackupChecksums::kUnfinishedMark));
    case BackupChecksums::State::Unreadable:
        return QStringLiteral("The file %1 is damaged. Nothing was restored.")
            .arg(QDir(folder).filePath(BackupChecksums::kFileName));
    case BackupChecksums::State::NoChecksums:
        return CheckWithoutChecksums(folder, chosen);
    case BackupChecksums::State::Complete:
        break;
    }
    QStringList roots;
    for (Item item : chosen) {
        for (const QString& name : ItemEntries(item)) {
            const QString found = FindBackupEntry(folder, name);
            // Names are passed as spelled on disk. A missing entry goes in under its expected name
            // instead of being dropped, so Verify still gets to see it.
            roots << (found.isEmpty() ? name : QFileInfo(found).fileName());
        }
    }
    const QString problem = sums.Verify(entries, roots);
    return problem.isEmpty() ? problem : problem + QStringLiteral(" Nothing was restored.");
}

QStringList RunRestore(const QString& folder, const std::vector<Item>& items)
{
    return RunItemSteps(items, [&](Item item) -> bool {
        switch (item) {
        case Reminders: return RestoreReminders(folder);
        case Filters: return RestoreFilters(folder);
        case Configuration: return RestoreConfiguration(folder);
        // The single & is deliberate in effect: both functions run whatever the other returns,
        // whereas && would leave out the pop-up list after a failed plugin.
        case PluginsAndKillList: return RestorePlugins(folder) & RestoreWindowsToKill(folder);
        case AddressBook: return RestoreAddressBook(folder);
        case Emoticons: return RestoreEmoticons(folder);
        case EmailMessages: return RestoreEmailMessages(folder);
        }
        // A value outside the cases above counts as a failed part.
        return false;
    });
}
