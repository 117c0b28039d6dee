/*
 * Turns list files into update entries and entries back into list keys, both through IniProfile.
 * Reading walks the sections from FILE_1 up to the announced count and drops an entry whose name
 * or path fails the checks, before its other values are read. Writing numbers the entries afresh
 * from 1, so gaps left by dropped entries close.
 */
#include "upgrade/LiveUpdateList.h"

#include "upgrade/UpgradeFolders.h"

#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"

#include <QUrl>

namespace LiveUpdate {
namespace {
// The values were read through a buffer of 5000 bytes.
constexpr qsizetype kMaxValueLength = 4999;

QString FileSection(qsizetype number)
{
    return u"FILE_"_qs + QString::number(number);
}

// The language part of the DESC_ and WHATS_NEW_ keys: "ENGLISH" for ".../English.lan".
QString LanguageKeyPart()
{
    return UpgradeFolders::LanguageName();
}

// Any value but 0 is written as 1, so a flag read as 5 comes back as 1.
QString Flag(BOOL value)
{
    return value ? u"1"_qs : u"0"_qs;
}
} // namespace

bool IsBareFileName(const QString& name)
{
    // The two dot names hold no separator, so the character test below would let them through.
    if (name.isEmpty() || name == u"."_qs || name == u".."_qs)
        return false;
    return std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20; });
}

bool IsPlainFolderPath(const QString& path)
{
    if (!path.startsWith(u'\\') || !path.endsWith(u'\\'))
        return false;
    // The outer backslashes are cut before the split: "\A\B\" gives the parts A and B, while
    // "\A\\B\" gives an empty part between them and fails.
    const QStringList parts = path.mid(1, path.size() - 2).split(u'\\');
    // A lone "\" splits into one empty part, which the name check refuses, so it is accepted
    // separately.
    return path == u"\\"_qs || std::all_of(parts.cbegin(), parts.cend(), IsBareFileName);
}

bool IsWebServerRoot(const QString& root)
{
    const QUrl url(root, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Even a closing slash counts as a path and fails; a port is not looked at and passes.
    return url.isValid() && (scheme == u"http"_qs || scheme == u"https"_qs) && !url.host().isEmpty() &&
        url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

BOOL ReadLiveUpdateList(CUpdateDataArray& entries, const QString& file)
{
    const IniProfile list(file);
    // Without the key the count is 0: no section is read and the result is FALSE.
    const int count = list.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, 0);
    const QString language = LanguageKeyPart();
    const QString descriptionKey = u"DESC_"_qs + language;
    const QString whatsNewKey = u"WHATS_NEW_"_qs + language;
    for (int number = 1; number <= count; ++number) {
        const QString section = FileSection(number);
        const auto text = [&](const QString& key) { return list.GetString(section, key).left(kMaxValueLength); };
        // A missing number becomes 0, so an absent flag reads as off and an absent speed limit as
        // none.
        const auto number32 = [&](const QString& key) { return LONG(list.GetInt(section, key, 0)); };
        CUpdateData entry;
        entry.name = text(u"NAME"_qs);
        entry.path = text(u"PATH"_qs);
        // Names and paths become file names below the staging and install folders: a
        // folder part or a step upwards would leave them.
        if (!IsBareFileName(entry.name) || !IsPlainFolderPath(entry.path))
            continue;
        entry.version = number32(u"VERSION"_qs);
        entry.description = text(descriptionKey);
        if (entry.description.isEmpty())
            entry.description = text(u"DESC_ENGLISH"_qs);
        entry.whatsNew = text(whatsNewKey);
        if (entry.whatsNew.isEmpty())
            entry.whatsNew = text(u"WHATS_NEW_ENGLISH"_qs);
        // An INI value ends with its line, so line breaks are stored as a backslash and an "n".
        // They are turned back after the English fallback, which covers both texts.
        entry.whatsNew.replace(u"\\n"_qs, u"\n"_qs);
        entry.speedLimit = number32(u"LIMIT_SPEED"_qs);
        entry.zipped = number32(u"ZIP"_qs);
        entry.minLiveUpdateVersion = number32(u"MIN_LU_VERSION"_qs);
        entry.onlyWithLanguage = text(u"WORKS_ONLY_WITH_LANGUAGE"_qs);
        entry.notInInstallationPackage = number32(u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs);
        entry.registerAsComModule = number32(u"COM_REG_IT"_qs);
        // Only a web server may stand in for the update site.
        entry.preferredServer = text(u"PREFERED_SERVER"_qs);
        if (!IsWebServerRoot(entry.preferredServer))
            entry.preferredServer.clear();
        entry.size = number32(u"SIZE"_qs);
        entry.sizeNT = number32(u"SIZE_NT"_qs);
        // Entries already in the array stay in front; a caller who wants this file's alone passes
        // an empty array.
        entries.append(entry);
    }
    return count > 0;
}

void SetLiveUpdateListKeys(IniProfile& profile, const CUpdateDataArray& entries, BOOL withFlags)
{
    // Sections above the new count are not removed, but the reader stops at the count and never
    // takes them.
    profile.SetString(u"COMMON"_qs, u"NO_OF_FILES"_qs, QString::number(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const CUpdateData& entry = entries[i];
        // Sections count from 1 and the array from 0: entries[0] goes to FILE_1, where the
        // reader's loop starts.
        const QString section = FileSection(i + 1);
        profile.SetString(section, u"NAME"_qs, entry.name);
        profile.SetString(section, u"PATH"_qs, entry.path);
        profile.SetString(section, u"VERSION"_qs, QString::number(entry.version));
        if (withFlags) {
            profile.SetString(section, u"COM_REG_IT"_qs, Flag(entry.registerAsComModule));
            profile.SetString(section, u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE"_qs,
                              Flag(entry.notInInstallationPackage));
        }
    }
}

BOOL WriteLiveUpdateList(const CUpdateDataArray& entries, const QString& file, BOOL withFlags)
{
    IniProfile profile(file);
    SetLiveUpdateListKeys(profile, entries, withFlags);
    return profile.Save() ? TRUE : FALSE;
}

} // namespace LiveUpdate
