/*
 * Finds a module by NAME in the local update list and installs it below the registered install
 * folder. Prepare reads the list from disk and does not fetch it, so the copy has to be there
 * beforehand. It checks a section's keys, asks if wanted, and hands the URL and target to
 * Download, which moves the file into place only after the signature check. A section with
 * unusable keys is passed over and the search goes on, whereas a refusal or a failed download ends
 * it.
 */
#include "modules/common/OptionalModuleInstaller.h"

#include "foundation/BstrConversion.h"
#include "foundation/IniProfile.h"
#include "foundation/PartFile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/CWebGrab.h"
#include "foundation/http/PublisherSignature.h"
#include "foundation/http/UpdateSource.h"
#include "modules/common/FillPlaceholders.h"
#include "modules/common/LiveUpdateListCopy.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// DESC_ + the language file's name without folder and extension, upper case.
QString DescriptionKey()
{
    // Backslashes become slashes so that QFileInfo can split the path on every platform. A value
    // ending in "\German.lng" gives DESC_GERMAN, and an empty one gives DESC_ENGLISH.
    const QString language =
        QFileInfo(GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).left(260).replace(u'\\', u'/'))
            .completeBaseName()
            .toUpper();
    return u"DESC_"_qs + (language.isEmpty() ? u"ENGLISH"_qs : language);
}

// The path below root as the disk spells it: each part that is not there as written is
// matched without regard to case, since the list and the installation may spell a folder
// differently; parts found in neither way stay as written.
QString PathOnDisk(const QString& root, const QStringList& parts)
{
    // The path grows by the spelling found, so each part is looked up in the folder that really
    // exists. For "plugins" and "a.dll" with "Plugins" on disk, the result ends in
    // "Plugins/a.dll".
    QString path = root;
    for (const QString& part : parts) {
        QString spelling = part;
        if (!QFileInfo::exists(path + u'/' + part)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            const auto found = std::find_if(entries.begin(), entries.end(), [&part](const QString& entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (found != entries.end())
                spelling = *found;
        }
        path += u'/' + spelling;
    }
    return path;
}

} // namespace

OptionalModuleInstaller::OptionalModuleInstaller(ICommonFun& owner, LONG parentWindow)
    : m_owner(owner)
    , m_parentWindow(parentWindow)
{
}

bool OptionalModuleInstaller::IsSafePlace(const QString& path, const QString& name)
{
    // Both separators are tested because the list may use either, whatever the platform.
    if (name.isEmpty() || name == u"."_qs || name == u".."_qs || name.contains(u'/') || name.contains(u'\\'))
        return false;
    if (!path.startsWith(u'\\') && !path.startsWith(u'/'))
        return false;
    // Only a whole part equal to ".." is refused, so "\a..b\" passes. A lone "\" has no parts and
    // means the install folder itself.
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) { return part == u".."_qs; });
}

HRESULT OptionalModuleInstaller::Prepare(const QString& fileName, const Question& question, bool isNT)
{
    const IniProfile list(LiveUpdateListCopy::LocalPath());
    const QString installFolder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (installFolder.isEmpty())
        return E_FAIL;
    const QString descriptionKey = DescriptionKey();
    const int count = list.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, 0);
    for (int i = 1; i <= count; ++i) {
        const QString section = u"FILE_%1"_qs.arg(i);
        if (list.GetString(section, u"NAME"_qs) != fileName)
            continue;
        // Every key the steps need is checked before anything is asked or fetched, so a
        // section passed over leaves nothing behind.
        const QString path = list.GetString(section, u"PATH"_qs, u"\\"_qs);
        // The defaults let a section without these keys count as an uncompressed module of version
        // 0 with no separate NT file.
        const QString server = list.GetString(section, u"PREFERED_SERVER"_qs, UpdateSource::Site());
        const QString sizeNT = list.GetString(section, u"SIZE_NT"_qs, u"0"_qs);
        const QString zip = list.GetString(section, u"ZIP"_qs, u"0"_qs);
        const QString version = list.GetString(section, u"VERSION"_qs, u"0"_qs);
        if (path.isEmpty() || !IsSafePlace(path, fileName) || server.isEmpty() || sizeNT.isEmpty() || zip.isEmpty() ||
            version.isEmpty())
            continue;
        // The disk spelling matters for the existence test that follows: on a file system that
        // respects case, a module under another spelling would otherwise look absent.
        const QString localPath =
            PathOnDisk(installFolder, QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts) << fileName);
        // This comes before the question, so the user is not asked about a module that is already
        // in place.
        if (QFile::exists(localPath))
            return S_FALSE;
        if (question.ask) {
            const QString size = list.GetString(section, u"SIZE"_qs, u"0"_qs);
            // The description falls back from the user's language to English and then to the file
            // name.
            const QString english = list.GetString(section, u"DESC_ENGLISH"_qs, fileName);
            const QString description = list.GetString(section, descriptionKey, english);
            if (size.isEmpty() || english.isEmpty() || description.isEmpty())
                continue;
            // SIZE is in bytes: 1572864 is shown as 1.50 MB.
            const double megabytes = double(list.GetInt(section, u"SIZE"_qs, 0)) / 1048576;
            const QString text = FillPlaceholders(question.moduleNotPresent, {description}) + u'\n' +
                question.doYouWant + u"\n\n"_qs + question.fileSize + u' ' + QString::number(megabytes, 'f', 2) +
                u" MB"_qs;
            if (DialogService::MessageBox(text, question.title, MB_ICONQUESTION | MB_YESNO) != IDYES)
                return E_ABORT;
        }
        // No separator is added between PATH and the name, so PATH has to end with one:
        // "\plugins\" and "a.dll" give "/misc/live_update/plugins/a.dll".
        QString url = QString(server + u"/misc/live_update"_qs + path + fileName).replace(u'\\', u'/');
        // The suffix changes only the address; the file is still installed under its plain name.
        if (isNT && list.GetInt(section, u"SIZE_NT"_qs, 0) != 0)
            url += u".nt"_qs;
        if (!Download(url, localPath, list.GetInt(section, u"ZIP"_qs, 0) != 0))
            return E_FAIL;
        BSTR name = QStringToBstr(fileName);
        BSTR folder = QStringToBstr(path);
        // Reached only after the file was moved into place, so a failed download adds no entry.
        // The folder is passed as the update list spells it, not as found on disk.
        m_owner.AddRemoveFromLiveUpdateFile(name, 1, folder, list.GetInt(section, u"VERSION"_qs, 0));
        SysFreeString(name);
        SysFreeString(folder);
        return S_OK;
    }
    // No section had this name, or each one that did was passed over.
    return E_FAIL;
}

bool OptionalModuleInstaller::Download(const QString& url, const QString& localPath, bool zipped)
{
    BSTR data = nullptr;
    const HRESULT hr =
        m_owner.GetHttpFile(QStringToBstr(url), &data, nullptr, m_parentWindow, -1, 1, -1, 1, nullptr, nullptr);
    std::string bytes;
    BstrToStdString(bytes, data);
    SysFreeString(data);
    // Any result other than S_OK counts as failure, even a success code such as S_FALSE, and so
    // does an empty answer.
    if (hr != S_OK || bytes.empty())
        return false;

    PartFile part(localPath);
    QFile file(part.Path());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.flush()) {
        DialogService::MessageBox(u"XXX Can't create local file:"_qs + localPath, QString(), MB_OK);
        return false;
    }
    // The file is closed before inflating, which opens it again by its path.
    file.close();
    if (zipped) {
        // Source and target are the same path, so the part file is inflated in place. It is then
        // read back, so that the check covers the bytes to be installed.
        if (FAILED(m_owner.ZipFileDecompress(QStringToBstr(part.Path()), QStringToBstr(part.Path()))))
            return false;
        QFile inflated(part.Path());
        if (!inflated.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = inflated.readAll();
        bytes.assign(content.constData(), size_t(content.size()));
    }
    // The publisher signs the module as installed, after inflating.
    CWebGrab grab;
    grab.LoadProxySettings();
    // The order matters: when the check fails, MoveTo does not run and nothing reaches localPath.
    return PublisherSignature::Check(grab, url, bytes) && part.MoveTo(localPath);
}
