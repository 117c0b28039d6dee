/*
 * Writes the parts of a backup and frames them with the checksum record. RunBackup marks the
 * folder, lets RunItemSteps call the step of each chosen part, and closes the record;
 * RunAutomaticBackup prepares a silent, low-priority run and then takes the same path. Steps are
 * independent: a failure makes its step answer false, but the remaining copies and the other steps
 * still run. The silent flag is shared by them all and changes more than the message boxes.
 */
#include "backup/BackupSteps.h"

#include "backup/BackupChecksums.h"
#include "backup/RegistryExportText.h"
#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "modules/clients/AddressBookBackupClient.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <map>
#include <set>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace BackupLayout;

namespace {
// Besides muting ShowBackupMessage, the flag is handed to the address book export and switches on
// the guard against empty mail in BackupEmailMessages.
std::atomic<bool> g_silent{false};

constexpr int kMaxPluginKeys = 999;
const QString kCannotCreateFile = QStringLiteral("Can't create storage file");

QString Data(LPCWSTR folder)
{
    return QString::fromUtf16(folder);
}

// Steps that need the product key: without it the suite is not installed here.
bool ProductKeyChecked()
{
    if (ProductKeyOpens())
        return true;
    ShowBackupMessage(kNotInstalledText);
    return false;
}


bool Exported(ExportResult result)
{
    // Only a file that cannot be created is a failure; a registry key that does not exist simply
    // leaves nothing to export.
    if (result != ExportResult::CannotCreate)
        return true;
    ShowBackupMessage(kCannotCreateFile);
    return false;
}

bool MakeFolder(const QString& path, const QString& failure)
{
    if (QDir().mkpath(path))
        return true;
    ShowBackupMessage(failure, path);
    return false;
}

QString RegText(const QString& subKey, const QString& name)
{
    const std::u16string key = subKey.toStdU16String();
    const std::u16string value = name.toStdU16String();
    return GetRegString(reinterpret_cast<LPCWSTR>(value.c_str()), reinterpret_cast<LPCWSTR>(key.c_str()),
                        HKEY_CURRENT_USER);
}

bool HoldsAnyFile(const QString& folder)
{
    return !BackupChecksums::ListFiles(folder).isEmpty();
}


void LowerPriorityToIdle()
{
    // SCHED_IDLE demands a static priority of 0, hence the zeroed parameter.
    sched_param param{};
    sched_setscheduler(0, SCHED_IDLE, &param);
    constexpr int kIoPrioWhoProcess = 1;
    constexpr int kIoPrioClassIdle = 3;
    constexpr int kIoPrioClassShift = 13;
    // Called by number because glibc has no wrapper for it. The 0 means the calling thread, and
    // the class sits above the 13 data bits: 3 << 13 = 24576. Neither result is checked, so a
    // refusal leaves the normal priority and the backup goes on.
    syscall(SYS_ioprio_set, kIoPrioWhoProcess, 0, kIoPrioClassIdle << kIoPrioClassShift);
}
} // namespace

void SetBackupSilent(bool silent)
{
    g_silent = silent;
}

bool IsBackupSilent()
{
    return g_silent;
}

void ShowBackupMessage(const QString& text, const QString& caption)
{
    if (g_silent)
        return;
    DialogService::MessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

bool BackupWindowsToKill(const QString& folder)
{
    const ExportResult list = ExportNumberedList(kWindowsToKillKey, folder + u'/' + kWindowsToKill, HKEY_CURRENT_USER);
    if (list == ExportResult::NoKey)
        return true;
    // Judged before the second export, so that a failure of the list does not keep the plain
    // export from running.
    const bool listOk = Exported(list);
    return Exported(ExportRegistryKeyPlain(kWindowsToKillKey, folder + u'/' + kWindowsToKillMore, HKEY_CURRENT_USER,
                                           true)) &&
           listOk;
}

bool BackupReminders(const QString& folder)
{
    if (!ProductKeyChecked())
        return false;
    const int count = RegText(kCalendarKey, QStringLiteral("LAYERS__Count")).toInt();
    // Returns before the old folder is deleted: with no layers registered, reminders saved by an
    // earlier backup stay.
    if (count <= 0 || folder.size() <= 4)
        return true;
    const QString target = folder + u'/' + kReminders;
    if (QFileInfo(target).isDir()) {
        const std::u16string path = target.toStdU16String();
        // Starting from an empty folder keeps layers removed since the last backup from lingering,
        // and keeps old copies from taking part in the name search below.
        DeleteFolderTree(reinterpret_cast<LPCWSTR>(path.c_str()));
    }
    if (!MakeFolder(target, QStringLiteral("Can't create reminders directory")))
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const QString layer = RegText(kCalendarKey, QStringLiteral("LAYERS__%1").arg(i));
        if (layer.isEmpty() || !QFileInfo(layer).isReadable())
            continue;
        const QString name = StripPath(layer);
        QString to = target + u'/' + name;
        // Layers from different folders can share a file name: the second "work.dat" is stored as
        // "0_work.dat", the third as "1_work.dat".
        for (int j = 0; QFileInfo::exists(to) && j <= 99; ++j)
            to = target + QStringLiteral("/%1_").arg(j) + name;
        // The copy stands left of "&& ok", so it runs even after an earlier one failed. The other
        // steps use the same order for the same reason.
        ok = CopyFileSafely(layer, to) && ok;
    }
    return ok;
}

bool BackupFilters(const QString& folder)
{
    if (!ProductKeyChecked())
        return false;
    const QString target = folder + u'/' + kFilters;
    if (!MakeFolder(target, QStringLiteral("Can't create filters directory")))
        return false;
    // Clears filters from an earlier backup that the user has since deleted.
    DeleteFolderFiles(target);
    const QString source = Data(GetFiltersFolder());
    bool ok = true;
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        ok = CopyFileSafely(source + u'/' + name, target + u'/' + name) && ok;
    const QString collection = source + u'/' + kFilterCollection;
    // The collection is a .bin file, which the "*.dat" pattern above does not catch. It may be
    // absent without failing the step.
    if (QFileInfo::exists(collection))
        ok = CopyFileSafely(collection, target + u'/' + kFilterCollection) && ok;
    return ok;
}

bool BackupConfiguration(const QString& folder)
{
    bool ok = true;
    // ItemEntries names its files from this same table, so a new row extends both the backup and
    // the list of entries for a restore.
    for (const KeyExport& e : kKeyExports)
        ok = Exported(ExportRegistryKey(SubKeyPath(e.subKey), QString::fromLatin1(e.file), folder)) && ok;
    return ok;
}

bool BackupPlugins(const QString& folder)
{
    if (!ProductKeyChecked())
        return false;
    const QString source = Data(GetPluginsFolder(FALSE));
    const QString target = folder + u'/' + kPlugins;
    if (!MakeFolder(target, QStringLiteral("Can't create plugins directory")))
        return false;
    bool ok = true;
    for (const QString& name : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.size() <= 3)
            continue;
        const QString to = target + u'/' + name;
        ok = QDir().mkpath(to) && ok;
        // Each plugin's folder is emptied first, so files the plugin no longer has do not stay in
        // the backup.
        DeleteFolderFiles(to);
        ok = CopyFolderFiles(source + u'/' + name, to) && ok;
    }
    HKEY plugins = nullptr;
    const std::u16string pluginsKey = kPluginsKey.toStdU16String();
    // Without a plugins key there are no settings to export, and the result of the file copies
    // stands alone.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(pluginsKey.c_str()), 0, KEY_ALL_ACCESS,
                      &plugins) != ERROR_SUCCESS)
        return ok;
    const QStringList subKeys = SubKeyNames(plugins, kMaxPluginKeys);
    RegCloseKey(plugins);
    // Each sub-key is saved beside the plugin folders: settings of "Calendar_" go to
    // "Plugins/Calendar_.dat".
    for (const QString& name : subKeys)
        ok = Exported(ExportRegistryKeyPlain(kPluginsKey + u'\\' + name, target + u'/' + name + u".dat"_qs,
                                             HKEY_CURRENT_USER)) &&
             ok;
    return ok;
}

bool BackupAddressBook(const QString& folder)
{
    return SaveRestoreAddressBook(folder + u'/' + kAddressBook, TRUE, IsBackupSilent() ? TRUE : FALSE) != FALSE;
}

bool BackupEmoticons(const QString& folder, const CopiedFileSink& onCopied)
{
    const QString source = Data(GetEmoticonsFolder());
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A subfolder or a file without the "!_cv_" prefix counts as the user's own. An empty source
    // has neither, so it ends the step too and leaves an emoticons backup made earlier untouched.
    const bool ownPictures = std::any_of(entries.begin(), entries.end(), [](const QFileInfo& entry) {
        return entry.isDir() || !entry.fileName().startsWith(u"!_cv_"_qs);
    });
    // Only the suite's own emoticons: nothing the user would miss.
    if (!ownPictures)
        return true;
    return MirrorFolder(source, folder + u'/' + kEmoticons, {true, true, onCopied}) != FALSE;
}

bool BackupEmailMessages(const QString& folder, const CopiedFileSink& onCopied)
{
    // The guard below holds for silent runs only; a backup started by hand mirrors an empty mail
    // folder as it is. When the guard stops the step, the part is reported as failed and the saved
    // mail stays, to be listed by FinishBackup.
    if (!ProductKeyChecked())
        return false;
    const QString target = folder + u'/' + kEmailMessages;
    if (!MakeFolder(target, QStringLiteral("Can't create directory for e-mails")))
        return false;
    const QString source = Data(GetEmailMessagesFolder());
    // A fresh profile (or a moved data folder) has no mail yet: mirroring it would wipe
    // the mail this backup holds, which may be all the user has left.
    if (IsBackupSilent() && !HoldsAnyFile(source) && HoldsAnyFile(target))
        return false;
    return MirrorFolder(source, target, {true, true, onCopied}) != FALSE;
}

QStringList RunBackup(const QString& folder, const std::vector<Item>& items)
{
    BackupChecksums sums(folder);
    // Without the mark nothing may be written, since a half-made folder could then pass for a
    // whole one. The returned path makes the answer non-empty, which callers read as failure.
    if (!sums.BeginBackup()) {
        ShowBackupMessage(kCannotCreateFile, folder);
        return {folder + u'/' + BackupChecksums::kUnfinishedMark};
    }
    QStringList failed = RunItemSteps(items, [&](Item item) -> bool {
        switch (item) {
        case Reminders: return BackupReminders(folder);
        case Filters: return BackupFilters(folder);
        case Configuration: return BackupConfiguration(folder);
        // The single "&" evaluates both sides; "&&" would skip the kill list whenever a plugin
        // failed.
        case PluginsAndKillList: return BackupPlugins(folder) & BackupWindowsToKill(folder);
        case AddressBook: return BackupAddressBook(folder);
        // These two steps pass on the sums taken while copying, so FinishBackup need not read
        // those files a second time.
        case Emoticons: return BackupEmoticons(folder, sums.Sink());
        case EmailMessages: return BackupEmailMessages(folder, sums.Sink());
        }
        return false;
    });
    // Runs even when steps failed: the sums describe what the folder now holds, and the failed
    // parts are reported through the returned list.
    if (!sums.FinishBackup()) {
        ShowBackupMessage(kCannotCreateFile, folder + u'/' + BackupChecksums::kFileName);
        failed << folder + u'/' + BackupChecksums::kFileName;
    }
    return failed;
}

void RunAutomaticBackup(int waitMs)
{
    const QString folder = GetRegString(u"BACKUP_auto_check_path", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (folder.size() <= 7)
        return;
    // Set before any work, so that no step can open a box in a run nobody watches.
    SetBackupSilent(true);
    QThread::msleep(ulong(waitMs));
    if (!QDir().mkpath(folder))
        return;
    LowerPriorityToIdle();
    // The order of this list has no effect, because RunItemSteps follows kStepOrder.
    RunBackup(QDir::cleanPath(QString(folder).replace(u'\\', u'/')),
              {PluginsAndKillList, Reminders, Filters, Configuration, AddressBook, Emoticons, EmailMessages});
}
