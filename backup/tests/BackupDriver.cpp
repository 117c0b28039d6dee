// A profile's side of the backup tests, run as its own process because a process keeps
// one registry store and one data folder: the test points XDG_CONFIG_HOME and XDG_DATA_HOME
// at a profile and runs one mode in it.
//
//   install <folder>        the suite's installation values and modules for this profile
//   fixture <messages>      a profile full of settings and data
//   touch-message           one stored message changed in place at equal size
//   backup-dialog <base> <shots>    the main and backup dialogs: every part backed up
//                                   into <base>CV_CONFIG, clicked; screenshots into <shots>
//   restore-dialog <cv_config> [<shots>]  the restore dialog: every part offered, clicked
//   backup <cv_config>      every part backed up (exit 0), without windows
//   restore <cv_config>     every part checked and restored (0), refused (3)
//   set-auto <cv_config>    the automatic backup on, into that folder
//   dump                    the profile as comparable text lines on standard output
//
// Message boxes are answered by a script and printed as "box|caption|text|type" lines.
#include "backup/BackupSteps.h"
#include "backup/CBackUpMainDlg.h"
#include "backup/CBackupDlg.h"
#include "backup/CRestoreDlg.h"
#include "backup/RestoreSteps.h"
#include "backup/RegistryExportText.h"
#include "foundation/BstrConversion.h"
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/FolderMirror.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "platform/CArchive.h"
#include "platform/DialogService.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>

#include <climits>
#include <cstdio>
#include <memory>

using namespace BackupLayout;

namespace {
QString DataFolder(LPCWSTR folder)
{
    return QString::fromUtf16(folder);
}

void SetValue(const QString& subKey, const QString& name, const QString& text)
{
    const std::u16string key = subKey.toStdU16String();
    CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()));
    const std::u16string value = name.toStdU16String();
    WriteRegString(reinterpret_cast<LPCWSTR>(value.c_str()), text, reinterpret_cast<LPCWSTR>(key.c_str()),
                   HKEY_CURRENT_USER);
}

void SetNumber(const QString& subKey, const QString& name, DWORD number)
{
    const std::u16string key = subKey.toStdU16String();
    CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()));
    const std::u16string value = name.toStdU16String();
    WriteRegDword(reinterpret_cast<LPCWSTR>(value.c_str()), number, reinterpret_cast<LPCWSTR>(key.c_str()),
                  HKEY_CURRENT_USER);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

int Install(const QString& folder)
{
    QDir().mkpath(folder + u"/COM_modules"_qs);
    QFile::copy(QStringLiteral(MISSIVAR_MODULE), folder + u"/COM_modules/Missivar.dll"_qs);
    QFile::copy(QStringLiteral(CORVANE_MODULE), folder + u"/COM_modules/Corvane.dll"_qs);
    QFile::copy(QStringLiteral(CALVORO_ENGLISH_LAN), folder + u"/English.lan"_qs);
    SetValue(kProductKey, u"PATH"_qs, folder);
    SetValue(kProductKey, u"szLanguagePath"_qs, folder + u"/English.lan"_qs);
    const bool ok = RegisterComModule(TRUE, folder + u"/COM_modules/Corvane.dll"_qs) &&
                    RegisterComModule(TRUE, folder + u"/COM_modules/Missivar.dll"_qs);
    return ok ? 0 : 1;
}

CSpamFilter Filter(const QString& text, int action)
{
    CSpamFilter filter;
    filter.sText = text;
    filter.nMatch = CSpamFilter::MatchSubject;
    filter.nAction = action;
    filter.UpdateRunTimeText();
    return filter;
}

int Fixture(int messages)
{
    // Settings, with line breaks, the largest number and a machine value.
    SetValue(kProductKey, u"Signature"_qs, u"Regards,\r\nAnn\nline two\rend"_qs);
    SetNumber(kProductKey, u"BigNumber"_qs, 4294967295u);
    SetValue(kProductKey, u"#Stat_LastStrOpError"_qs, u"internal"_qs);
    SetValue(kProductKey, u"LAST_RUN"_qs, u"46000"_qs);
    SetValue(kProductKey, u"Long"_qs, QString(20000, u'x'));
    SetValue(SubKeyPath("Confirmations"), u"Confirm_Deletions"_qs, u"1"_qs);
    SetValue(SubKeyPath("EmailAccounts"), u"Count"_qs, u"2"_qs);
    SetValue(SubKeyPath("SendMail"), u"Server"_qs, u"smtp.example.org"_qs);
    SetValue(SubKeyPath("TrayMenu"), u"Item0"_qs, u"Check mail"_qs);
    SetValue(SubKeyPath("TrayMenu"), u"Item1"_qs, u"Compose"_qs);
    // Pop-up killer lists.
    SetValue(kWindowsToKillKey, u"000"_qs, u"Annoying window"_qs);
    SetValue(kWindowsToKillKey, u"001"_qs, u"Advert - Browser"_qs);
    SetValue(kWindowsToKillKey, u"KillerEnabled"_qs, u"1"_qs);
    // A plug-in's files and settings.
    const QString plugins = DataFolder(GetPluginsFolder(FALSE));
    WriteFile(plugins + u"/Weather/cities.txt"_qs, "Oslo\r\nLima\r\n");
    WriteFile(plugins + u"/Weather/icons.bin"_qs, QByteArray(3000, '\x07'));
    SetValue(kPluginsKey + u"\\Weather"_qs, u"Cities"_qs, u"Oslo\r\nLima"_qs);
    // Two calendar layers of one name.
    const QString calendar = DataFolder(GetCalendarFolder());
    QDir().mkpath(calendar + u"/work"_qs);
    CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(kCalendarKey.toStdU16String().c_str()));
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    GUID home{}, work{};
    store.NewLayer(calendar + u"/default.cal"_qs, u"Home"_qs, TRUE, &home);
    store.NewLayer(calendar + u"/work/default.cal"_qs, u"Work"_qs, TRUE, &work);
    store.NewEvent(&home)->m_strTitle = u"Dentist"_qs;
    store.NewEvent(&work)->m_strTitle = u"Review"_qs;
    store.SaveAll();
    store.WriteLayerList();
    // Filters, one of them still a drop-in.
    const QString filters = DataFolder(GetFiltersFolder());
    CSpamFilterCollection collection(filters + u"/mail_filters.bin"_qs, FALSE);
    collection.Add(Filter(u"lottery"_qs, CSpamFilter::ActionDelete), FALSE);
    collection.Add(Filter(u"invoice"_qs, CSpamFilter::ActionIgnore), FALSE);
    collection.Add(Filter(u"weekly news"_qs, CSpamFilter::ActionRating), TRUE);
    CSpamFilterCollection pending(filters + u"/pending.bin"_qs, FALSE);
    pending.Add(Filter(u"casino"_qs, CSpamFilter::ActionDelete), FALSE);
    pending.ExportFiltersAsFiles(filters);
    // Contacts.
    CWrapper_IMailAddressBook book;
    if (!book.Create(TRUE) || !book.AddNewContact(u"ann@example.org"_qs, u"Ann Smith"_qs, 0) ||
        !book.AddNewContact(u"bob@example.net"_qs, u"Bob"_qs, 0))
        return 1;
    // Emoticons: the suite's own and one of the user's.
    const QString emoticons = DataFolder(GetEmoticonsFolder());
    WriteFile(emoticons + u"/!_cv_smile.gif"_qs, "GIF89a-smile");
    WriteFile(emoticons + u"/mine.png"_qs, QByteArray(700, '\x42'));
    // Messages in nested folders.
    const QString mail = DataFolder(GetEmailMessagesFolder());
    QRandomGenerator random(7);
    for (int i = 0; i < messages; ++i) {
        const QString folder = QStringLiteral("/Account%1/Folder%2%3").arg(i % 4).arg(i % 5).arg(i % 3 ? u"/Sub"_qs : QString());
        QByteArray bytes(int(random.bounded(200, 4000)), '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        WriteFile(mail + folder + QStringLiteral("/%1.cv_mail").arg(i), bytes);
    }
    return 0;
}

int TouchMessage()
{
    const QString mail = DataFolder(GetEmailMessagesFolder());
    QDirIterator it(mail, {u"*.cv_mail"_qs}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return 1;
    QFile file(it.next());
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    bytes[0] = char(bytes[0] ^ 0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    // Changed in place a moment later, as a flag change is.
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    return 0;
}

const std::vector<Item> kEverything = {Reminders, Filters, Configuration, PluginsAndKillList,
                                      EmailMessages, AddressBook, Emoticons};

void TickAll(QTreeWidget* tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void Shoot(QWidget* window, const QString& folder, const QString& name)
{
    window->show();
    QApplication::processEvents();
    QDir().mkpath(folder);
    window->grab().save(folder + u'/' + name + u".png"_qs);
}

int BackupDialog(const QString& base, const QString& shots)
{
    CBackUpMainDlg main;
    Shoot(&main, shots, u"backup_main_dialog"_qs);
    // A folder not named CV_CONFIG is refused.
    main.RestoreFrom(base + u"not_a_backup"_qs);
    CBackupDlg backup(&main);
    TickAll(backup.findChild<QTreeWidget*>(QString::number(CBackupDlg::ID_TREE)));
    backup.findChild<QLineEdit*>(QString::number(CBackupDlg::ID_FOLDER))->setText(base);
    Shoot(&backup, shots, u"backup_dialog"_qs);
    backup.findChild<QAbstractButton*>(u"1"_qs)->click();
    return backup.result() == QDialog::Accepted ? 0 : 1;
}

int RestoreDialog(const QString& folder, const QString& shots)
{
    CRestoreDlg restore(folder);
    TickAll(restore.findChild<QTreeWidget*>(QString::number(CRestoreDlg::ID_TREE)));
    if (!shots.isEmpty())
        Shoot(&restore, shots, u"restore_dialog"_qs);
    restore.findChild<QAbstractButton*>(u"1"_qs)->click();
    return restore.result() == QDialog::Accepted ? 0 : 3;
}

QByteArray FileDigest(const QString& path)
{
    QByteArray sha;
    HashFile(path, sha);
    return sha.toHex();
}

void DumpFolder(const char* label, const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(label), path.mid(folder.size()),
                                               QString::fromLatin1(FileDigest(path)));
    }
    lines.sort();
    for (const QString& line : lines)
        std::printf("%s\n", qPrintable(line));
}

void DumpKey(const QString& path)
{
    HKEY key = nullptr;
    const std::u16string wide = path.toStdU16String();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(wide.c_str()), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    static const QStringList machine = {u"PATH"_qs, u"UPGRADE_LU_FILE_LAST_MOD"_qs, u"szLanguagePath"_qs,
                                        u"CURRENT_VERSION"_qs, u"HWND"_qs, u"LAST_RUN"_qs, u"USER_DATA_PATH"_qs};
    QStringList lines;
    for (const RegValueRecord& value : ReadAllValues(key)) {
        const QString valueName = QString::fromStdU16String(value.name);
        if (valueName.startsWith(u'#') || machine.contains(valueName) || valueName.startsWith(u"LAYERS__"_qs))
            continue;
        lines << QStringLiteral("reg %1\\%2 %3 %4")
                     .arg(path, valueName)
                     .arg(value.type)
                     .arg(QString::fromLatin1(QByteArray::fromStdString(value.data).toHex()));
    }
    const QStringList subKeys = SubKeyNames(key, INT_MAX);
    RegCloseKey(key);
    lines.sort();
    for (const QString& line : lines)
        std::printf("%s\n", qPrintable(line));
    for (const QString& subKey : subKeys)
        DumpKey(path + u'\\' + subKey);
}

int Dump()
{
    DumpKey(kProductKey);
    DumpFolder("mail", DataFolder(GetEmailMessagesFolder()));
    DumpFolder("emoticon", DataFolder(GetEmoticonsFolder()));
    DumpFolder("plugin", DataFolder(GetPluginsFolder(FALSE)));
    // Filters as the main program has them once it has taken the drop-ins in.
    const QString filters = DataFolder(GetFiltersFolder());
    CSpamFilterCollection collection(filters + u"/mail_filters.bin"_qs, TRUE);
    QStringList lines;
    for (int i = 0; i < collection.GetCount(); ++i) {
        CSpamFilter filter;
        collection.GetAt(i, filter);
        lines << QStringLiteral("filter %1 %2 %3").arg(filter.sText).arg(filter.nMatch).arg(filter.nAction);
    }
    // The calendar as it is after its next start has merged the restored layers.
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    store.LoadAtStartup();
    for (int i = 0; i < store.GetEventCount(); ++i)
        lines << QStringLiteral("event %1").arg(store.GetEvent(i)->m_strTitle);
    CWrapper_IMailAddressBook book;
    QStringList contacts;
    if (book.Create(TRUE))
        book.GetAllContacts(contacts);
    for (const QString& contact : contacts)
        lines << u"contact "_qs + contact;
    lines.sort();
    for (const QString& line : lines)
        std::printf("%s\n", qPrintable(line));
    return 0;
}

// Checks and restores without windows: 3 when the backup is refused.
int Restore(const QString& folder)
{
    const QString problem = CheckBackup(folder, kEverything);
    if (!problem.isEmpty()) {
        std::printf("refused %s\n", qPrintable(problem));
        return 3;
    }
    return RunRestore(folder, kEverything).isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Only the dialogs need widgets; the other modes start faster without them.
    const bool dialogs = argc > 1 && QByteArray(argv[1]).endsWith("-dialog");
    std::unique_ptr<QCoreApplication> application(dialogs ? new QApplication(argc, argv)
                                                           : new QCoreApplication(argc, argv));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return 2;
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN));
    const QString mode = args.first();
    const QString arg = args.value(1);
    int result = 2;
    if (mode == u"install")
        result = Install(arg);
    else if (mode == u"fixture")
        result = Fixture(arg.toInt());
    else if (mode == u"touch-message")
        result = TouchMessage();
    else if (mode == u"backup-dialog")
        result = BackupDialog(arg, args.value(2));
    else if (mode == u"restore-dialog")
        result = RestoreDialog(arg, args.value(2));
    else if (mode == u"backup")
        result = RunBackup(arg, kEverything).isEmpty() ? 0 : 1;
    else if (mode == u"restore")
        result = Restore(arg);
    else if (mode == u"set-auto") {
        SetValue(kProductKey, u"BACKUP_auto_check"_qs, u"1"_qs);
        SetValue(kProductKey, u"BACKUP_auto_check_path"_qs, arg);
        result = 0;
    } else if (mode == u"dump")
        result = Dump();
    // One line per box: line breaks in its text are written as "\n".
    for (QString shown : presenter.Shown())
        std::printf("%s\n", qPrintable(shown.replace(u'\n', u"\\n"_qs)));
    std::fflush(stdout);
    DialogService::SetPresenter(nullptr);
    return result;
}
