/*
 * Reads the list of downloadable dictionaries and installs the files a language lacks.
 * LoadDictionaryCatalogue gets the list's path and ReadCatalogueEntries turns its sections into
 * CDictionaryInfo entries, one per main dictionary with an optional common file attached.
 * EnsureLanguageDictionary picks entries by prefix, asks the user and passes each missing file to
 * DownloadDictionaryFile, which builds it under a PartFile path and moves it into place after the
 * size, signature and, for a main dictionary, load checks. Nothing is cached here: each query
 * reads the list again.
 */
#include "modules/spellcheck/DictionaryCatalogue.h"

#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/IniProfile.h"
#include "foundation/PartFile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"
#include "modules/spellcheck/COrthaneApp.h"
#include "modules/spellcheck/CommonFunClient.h"
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CWordPool.h"
#include "platform/DialogService.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Values are read as the profile functions read them into a buffer of 5000 bytes.
constexpr qsizetype kValueRoom = 4999;

QString Value(const IniProfile& list, const QString& section, const QString& key, const QString& defaultValue)
{
    return list.GetString(section, key, defaultValue).left(kValueRoom);
}

// The number at the start of a value, as atoi reads it.
int Number(const QString& value)
{
    return std::atoi(value.toLatin1().constData());
}

QString DescriptionKey()
{
    // The file name in the language path, without folder and last suffix, picks the key: a path
    // ending in \german.lng gives DESC_GERMAN. Backslashes become slashes first, because QFileInfo
    // does not take them as separators on every platform.
    const QString language = QFileInfo(GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER)
                                           .left(260)
                                           .replace(u'\\', u'/'))
                                 .completeBaseName();
    return language.isEmpty() ? u"DESC_ENGLISH"_qs : u"DESC_"_qs + language.toUpper();
}

bool IsNameCharacter(QChar c)
{
    // Plain ASCII ranges, because QChar's own letter and digit tests would also admit those of
    // other scripts.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

int AppBox(const QString& text, UINT type)
{
    return DialogService::MessageBox(text, COrthaneApp::Name(), type);
}


bool ReadWhole(const QString& path, std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    // readAll has no error result and may return less than the file holds, so a short read shows
    // only in the size.
    if (content.size() != file.size())
        return false;
    bytes.assign(content.constData(), size_t(content.size()));
    return true;
}

bool LoadsAsDictionary(const QString& path)
{
    // A trial load into a pool that goes when the function returns; nothing loaded here is kept
    // for checking.
    CWordPool pool;
    if (!pool.AllocateForFiles(path, QString()))
        return false;
    CFPSDictionary dictionary(pool);
    return dictionary.Load(path) == CFPSDictionary::kLoaded;
}
} // namespace

bool DictionaryCatalogue::IsSafePrefix(const QString& prefix)
{
    // Neither a dot nor a slash passes, so the text can hold no folder and no "..". A length of 64
    // passes, 65 does not.
    return !prefix.isEmpty() && prefix.size() <= 64 && std::all_of(prefix.begin(), prefix.end(), IsNameCharacter);
}

bool DictionaryCatalogue::IsSafeFileName(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return IsSafePrefix(name);
    // One dot with a valid part on each side: "german.dic" passes, while ".dic", "german." and
    // "a.b.c" fail. The length limit holds for each part, so a name with a dot may reach 129
    // characters.
    return name.count(u'.') == 1 && IsSafePrefix(name.left(dot)) && IsSafePrefix(name.mid(dot + 1));
}

BOOL DictionaryCatalogue::LoadDictionaryCatalogue(QList<CDictionaryInfo>& list)
{
    QString listPath;
    // FALSE means that no list could be had. A list without usable sections still gives TRUE, with
    // nothing appended.
    if (!GetLiveUpdateFilePath(listPath, 1))
        return FALSE;
    const bool showBeta = QFileInfo::exists(QString::fromUtf16(GetUserDataPath()) + u'/' + QString::fromUtf16(kBetaMarker));
    ReadCatalogueEntries(IniProfile(listPath), DescriptionKey(), showBeta, list);
    return TRUE;
}

void DictionaryCatalogue::ReadCatalogueEntries(const IniProfile& profile, const QString& descriptionKey, bool showBeta,
                                               QList<CDictionaryInfo>& list)
{
    // A missing or non-numeric count reads as 0, and a negative one skips the loop too;
    // kMaxListedFiles bounds the work whatever number the list claims.
    const int count = std::min(Number(Value(profile, u"COMMON"_qs, u"NO_OF_FILES"_qs, u"0"_qs)), kMaxListedFiles);
    for (int n = 1; n <= count; ++n) {
        const QString section = u"FILE_%1"_qs.arg(n);
        auto read = [&](const QString& key, const QString& defaultValue = QString()) {
            return Value(profile, section, key, defaultValue);
        };
        CDictionaryInfo entry;
        if (read(u"PATH"_qs) != QString::fromUtf16(kDictionariesPath))
            continue;
        const QString beta = read(u"BETA"_qs, u"0"_qs);
        // An absent BETA counts as 0, but an empty value drops the section. Only the number 1
        // depends on showBeta.
        if (beta.isEmpty() || (Number(beta) == 1 && !showBeta))
            continue;
        entry.m_strServer = read(u"PREFERED_SERVER"_qs, UpdateSource::Site());
        entry.m_strPrefix = read(u"DIC_PREFIX"_qs);
        const QString version = read(u"VERSION"_qs);
        const QString name = read(u"NAME"_qs);
        const QString speed = read(u"LIMIT_SPEED"_qs, u"-1"_qs);
        const QString zip = read(u"ZIP"_qs, u"0"_qs);
        const QString size = read(u"SIZE"_qs);
        // What a download needs is checked in one place, so that an incomplete section is dropped
        // here instead of failing later. Server, speed and zip have defaults, so leaving out those
        // keys does no harm; an empty value does.
        if (entry.m_strServer.isEmpty() || !IsSafePrefix(entry.m_strPrefix) || version.isEmpty() ||
            !IsSafeFileName(name) || speed.isEmpty() || zip.isEmpty() || size.isEmpty())
            continue;
        QString description = read(descriptionKey, u"---"_qs);
        // "---" stands for a missing description. English is tried next, and if that is missing
        // too the dashes stay as the description, so the entry is not lost.
        if (description == u"---"_qs && descriptionKey != u"DESC_ENGLISH"_qs)
            description = read(u"DESC_ENGLISH"_qs, u"---"_qs);
        const QString isMain = read(u"DIC_IS_MAIN"_qs, u"0"_qs);
        if (description.isEmpty() || isMain.isEmpty())
            continue;
        if (Number(isMain) != 0) {
            entry.m_strCharset = read(u"DIC_CHARSET"_qs, u"iso-8859-1"_qs);
            if (entry.m_strCharset.isEmpty())
                continue;
            entry.m_strDescription = description;
            entry.m_nMainVersion = Number(version);
            entry.m_strMainFileName = name;
            entry.m_nSpeedLimit = Number(speed);
            entry.m_nZipped = Number(zip);
            entry.m_nMainSize = Number(size);
            list.append(entry);
            continue;
        }
        // A common file joins the first main entry with its prefix that is already in the list, so
        // the main section has to come earlier. With the common file as FILE_1 and its main
        // dictionary as FILE_2, FILE_1 finds no partner and is dropped. A second common section
        // for the same prefix overwrites the first.
        for (CDictionaryInfo& main : list) {
            if (main.m_strPrefix == entry.m_strPrefix) {
                main.m_bHasCommonFile = true;
                main.m_nCommonVersion = Number(version);
                main.m_strCommonFileName = name;
                main.m_nCommonSize = Number(size);
                break;
            }
        }
    }
}

BOOL DictionaryCatalogue::GetAvailableLanguages(QStringList& languages)
{
    QList<CDictionaryInfo> list;
    const BOOL loaded = LoadDictionaryCatalogue(list);
    // Prefixes are appended in list order, one per main entry; a prefix listed twice appears
    // twice.
    for (const CDictionaryInfo& entry : list)
        languages.append(entry.m_strPrefix);
    return loaded;
}

BOOL DictionaryCatalogue::EnsureLanguageDictionary(const QString& language, HWND parent)
{
    QList<CDictionaryInfo> list;
    // The result is not needed: a failed read leaves the list empty, the loop finds nothing and
    // the answer is TRUE, as for a language the list does not name. TRUE therefore does not prove
    // that a dictionary is on disk.
    LoadDictionaryCatalogue(list);
    for (const CDictionaryInfo& entry : list) {
        if (entry.m_strPrefix != language)
            continue;
        const bool mainMissing = !entry.MainFileExists();
        const bool commonMissing = entry.m_bHasCommonFile && !entry.CommonFileExists();
        if (!mainMissing && !commonMissing)
            return TRUE;
        // Converted before adding, so that two large int sizes cannot overflow. 1572864 and 524288
        // bytes show as 2.00 MB.
        const double megabytes = (double(entry.m_nMainSize) + double(entry.m_nCommonSize)) / 1048576;
        const QString question = HostLanguageText::Get(1842).replace(u"%s"_qs, language) + u'\n' +
            HostLanguageText::Get(1843) + u"\n\n"_qs +
            u"%1 %2 MB\n%3 %4"_qs.arg(HostLanguageText::Get(1844), QString::number(megabytes, 'f', 2),
                                       HostLanguageText::Get(1845), entry.m_strDescription);
        if (AppBox(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return FALSE;
        // The main file goes first and its failure ends the call. When only the common file fails,
        // the main one stays installed.
        if (mainMissing &&
            !DownloadDictionaryFile(entry.GetMainUrl(), entry.GetMainPath(), entry.m_strMainFileName, entry.m_nZipped,
                                    entry.m_nMainSize, entry.m_nMainVersion, entry.m_nSpeedLimit, parent, true))
            return FALSE;
        if (commonMissing &&
            !DownloadDictionaryFile(entry.GetCommonUrl(), entry.GetCommonPath(), entry.m_strCommonFileName,
                                    entry.m_nZipped, entry.m_nCommonSize, entry.m_nCommonVersion, entry.m_nSpeedLimit,
                                    parent, false))
            return FALSE;
    }
    return TRUE;
}

BOOL DictionaryCatalogue::DownloadDictionaryFile(const QString& url, const QString& localPath, const QString& fileName,
                                                 int zipped, int expectedSize, int version, int speedLimit, HWND parent,
                                                 bool isMainDictionary)
{
    std::string data;
    const int received = GetHttpFileToString(url, data, speedLimit, FALSE, parent);
    // 0 is a failure and gets a message; -1 is the user's own cancel and ends quietly.
    if (received == 0)
        AppBox(HostLanguageText::Get(409), MB_ICONERROR);
    if (received != 1)
        return FALSE;
    // The listed size is that of the file as transferred, so it is compared before inflating. A
    // negative size becomes a huge size_t and cannot match.
    if (data.size() != size_t(expectedSize)) {
        AppBox(u"XXX Received corrupted data.\nExpected size: %1\nReceived: %2\nFile: %3"_qs.arg(expectedSize)
                   .arg(qulonglong(data.size()))
                   .arg(localPath),
               MB_OK);
        return FALSE;
    }
    PartFile part(localPath);
    {
        // The inner block closes the file before it is inflated, read again or moved by its path.
        QFile file(part.Path());
        if (!file.open(QIODevice::WriteOnly) || file.write(data.data(), qint64(data.size())) != qint64(data.size()) ||
            !file.flush()) {
            // Saved at once, because the calls that build the message may change errno.
            const int error = errno;
            AppBox(u"%1\n%2"_qs.arg(u"XXX Can't create local file!"_qs,
                                    QString::fromLocal8Bit(std::strerror(error)).left(255)),
                   MB_ICONERROR);
            return FALSE;
        }
    }
    if (zipped != 0) {
        // data is read again so that from here on it holds the inflated bytes, which the signature
        // is checked against. For an unzipped file it still holds the bytes received.
        if (!DecompressFileInPlace(part.Path()) || !ReadWhole(part.Path(), data)) {
            AppBox(u"XXX Failed to decompress file!"_qs, MB_OK);
            return FALSE;
        }
    }
    // The publisher signs the file as installed, after inflating.
    std::string signature;
    const int signatureReceived =
        GetHttpFileToString(url + QString::fromUtf16(UpdateSource::kSignatureSuffix), signature, speedLimit, FALSE, parent);
    // A cancel is quiet here too. A signature that did not arrive for another reason is refused
    // below like one that does not verify.
    if (signatureReceived == -1)
        return FALSE;
    if (signatureReceived != 1 ||
        !DetachedSignature::Verify(data, QString::fromLatin1(signature.data(), qsizetype(signature.size())),
                                   UpdateSource::PublisherKey())) {
        AppBox(u"XXX The downloaded file does not carry a valid signature of its publisher.\nFile: %1"_qs.arg(localPath),
               MB_ICONERROR);
        return FALSE;
    }
    // The file is parsed only after its signature has been verified. Common files skip this test.
    if (isMainDictionary && !LoadsAsDictionary(part.Path()))
        return FALSE;
    if (!part.MoveTo(localPath)) {
        const int error = errno;
        AppBox(u"%1\n%2"_qs.arg(u"XXX Can't create local file!"_qs, QString::fromLocal8Bit(std::strerror(error)).left(255)),
               MB_ICONERROR);
        return FALSE;
    }
    // Recorded after the move, so that the entry does not name a version before its file is in
    // place. The result is not looked at, since the file is installed by then.
    UpdateLiveUpdateFileEntry(fileName, TRUE, version, QString::fromUtf16(kDictionariesPath));
    return TRUE;
}

QList<DictionaryCatalogueEntry> DictionaryCatalogueSource::ReadCatalogue()
{
    QList<CDictionaryInfo> list;
    // A failed read gives an empty result, which callers cannot tell from a list without
    // dictionaries.
    DictionaryCatalogue::LoadDictionaryCatalogue(list);
    QList<DictionaryCatalogueEntry> entries;
    for (const CDictionaryInfo& entry : list)
        entries.append({entry.m_strPrefix});
    return entries;
}
