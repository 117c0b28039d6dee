#pragma once
// What a CV_CONFIG folder holds: the names of its entries and the parts (items) the user
// picks, each with the entries it consists of.
#include "foundation/LangLine.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace BackupLayout {
inline const QString kFolderName = QStringLiteral("CV_CONFIG");
inline const QString kProductKey = QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro");
inline const QString kPluginsKey = kProductKey + QStringLiteral("\\PLUGINS");
inline const QString kCalendarKey = kPluginsKey + QStringLiteral("\\Calendar_");
inline const QString kWindowsToKillKey = kProductKey + QStringLiteral("\\WindowsToKill");

inline const QString kReminders = QStringLiteral("REMINDERS");
inline const QString kFilters = QStringLiteral("ANTI_SPAM_FILTERS");
inline const QString kPlugins = QStringLiteral("Plugins");
inline const QString kEmailMessages = QStringLiteral("email_messages");
inline const QString kAddressBook = QStringLiteral("wab.cv_wab");
inline const QString kEmoticons = QStringLiteral("Emoticons");
inline const QString kWindowsToKill = QStringLiteral("windows_to_kill.dat");
inline const QString kWindowsToKillMore = QStringLiteral("wintokill_more_reg.dat");
inline const QString kFilterCollection = QStringLiteral("mail_filters.bin");

// A typed export: its file and the sub-key of the product key (empty: the key itself).
struct KeyExport {
    const char* file;
    const char* subKey;
};
// In the order the backup writes them.
inline constexpr KeyExport kKeyExports[] = {
    {"confiramtion_reg.dat", "Confirmations"},     {"main_reg.dat", ""},
    {"email_reg.dat", "EmailAccounts"},            {"mobile_devices_reg.dat", "MobileDevices"},
    {"plugins_to_load_reg.dat", "PluginsToLoad"},  {"tray_menu_config_reg.dat", "TrayMenu"},
    {"sendmail_reg.dat", "SendMail"},
};

// The parts, numbered as the dialogs list them.
enum Item { Reminders = 1, Filters, Configuration, PluginsAndKillList, EmailMessages, AddressBook, Emoticons };
// The order in which the steps of ticked parts run.
inline constexpr Item kStepOrder[] = {Reminders, Filters, Configuration, PluginsAndKillList,
                                      AddressBook, Emoticons, EmailMessages};

inline QString SubKeyPath(const char* subKey)
{
    return *subKey ? kProductKey + u'\\' + QString::fromLatin1(subKey) : kProductKey;
}

// The entries (relative to CV_CONFIG) that the part's restore reads.
inline QStringList ItemEntries(Item item)
{
    switch (item) {
    case Reminders:
        return {kReminders};
    case Filters:
        return {kFilters};
    case Configuration: {
        QStringList files;
        for (const KeyExport& e : kKeyExports)
            files << QString::fromLatin1(e.file);
        return files;
    }
    case PluginsAndKillList:
        return {kPlugins, kWindowsToKill, kWindowsToKillMore};
    case EmailMessages:
        return {kEmailMessages};
    case AddressBook:
        return {kAddressBook};
    case Emoticons:
        return {kEmoticons};
    }
    return {};
}
// The part's text in the dialogs' lists.
inline QString ItemText(Item item)
{
    switch (item) {
    case Reminders: return LangLine(648);
    case Filters: return LangLine(649);
    case Configuration: return LangLine(650);
    case PluginsAndKillList: return LangLine(651);
    case EmailMessages: return LangLine(655);
    case AddressBook: return LangLine(647);
    case Emoticons: return LangLine(660);
    }
    return {};
}

// Whether the product key opens for full access (else the suite is not installed here).
inline bool ProductKeyOpens()
{
    HKEY key = nullptr;
    const std::u16string path = kProductKey.toStdU16String();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(path.c_str()), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Runs the step of each chosen item in step order; gives the texts of the items whose step
// failed.
inline QStringList RunItemSteps(const std::vector<Item>& items, const std::function<bool(Item)>& step)
{
    const std::set<Item> chosen(items.begin(), items.end());
    QStringList failed;
    for (Item item : kStepOrder) {
        if (chosen.count(item) && !step(item))
            failed << ItemText(item);
    }
    return failed;
}

inline const QString kNotInstalledText = QStringLiteral("Calvoro seems to be not installed on this machine !");
} // namespace BackupLayout
