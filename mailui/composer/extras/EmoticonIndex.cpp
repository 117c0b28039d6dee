/*
 * Lists the files of the emoticon folders and turns them into one HTML page whose links lead back
 * to the list. List collects and sorts the entries, PageText writes a link for each in that order,
 * and Find matches a clicked address against them, so the list must still hold what the page was
 * made from. Use counts are kept in the registry by path and affect the order only when List is
 * asked for them.
 */
#include "mailui/composer/extras/EmoticonIndex.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/WideText.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <limits>

#include <dirent.h>
#include <sys/stat.h>

namespace {
constexpr LPCWSTR kUseCountKey = CALVORO_MAIN_KEY u"\\Emoticons";
constexpr int kRuleBeforeUsed = 15;
constexpr size_t kRuleFromEntries = 40;

// The pictures fade in over 210 ms under the mouse and back out over 35 ms, from and to
// 30 % opacity.
const char kFadeStyle[] = "<style>\r\n"
                          "img.fade { opacity: 0.3; transition: opacity 35ms linear; }\r\n"
                          "img.fade:hover { opacity: 1; transition: opacity 210ms linear; }\r\n"
                          "</style>";

QByteArray FileUrlText(const QByteArray& nativePath)
{
    return "file://" + nativePath.toPercentEncoding("/");
}

// The picture itself, so that the page needs no access to the emoticon folders.
QByteArray DataUrlText(const EmoticonEntry& entry)
{
    QFile file(QFile::decodeName(entry.nativePath));
    QByteArray bytes;
    // A file that cannot be read keeps its link, with no picture data behind it.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const QString type = QMimeDatabase().mimeTypeForFileNameAndData(entry.fileName, bytes).name();
    return "data:" + type.toLatin1() + ";base64," + bytes.toBase64();
}
} // namespace

QUrl EmoticonEntry::Url() const
{
    return QUrl::fromEncoded(FileUrlText(nativePath));
}

QStringList EmoticonIndex::Folders()
{
    return {GetInstallFolderPath(QStringLiteral("emoticons")), QString::fromUtf16(GetEmoticonsFolder())};
}

void EmoticonIndex::List(const QStringList& folders, bool withUseCounts)
{
    m_entries.clear();
    for (const QString& folder : folders) {
        // Listed by the system's own names: Qt's listing leaves out names that are no UTF-8.
        const QByteArray nativeFolder = QFile::encodeName(folder);
        DIR* directory = opendir(nativeFolder.constData());
        if (!directory)
            continue;
        while (const dirent* item = readdir(directory)) {
            const QByteArray name(item->d_name);
            const QByteArray nativePath = nativeFolder + '/' + name;
            struct stat status {};
            // The status call follows symbolic links, so a link to a picture counts as a file,
            // while "." and ".." drop out as folders.
            if (nativePath.contains(".html") || stat(nativePath.constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            EmoticonEntry entry;
            entry.fileName = QFile::decodeName(name);
            entry.nativePath = nativePath;
            entry.path = QFile::decodeName(nativePath);
            entry.useCount = withUseCounts ? UseCount(entry.path) : 0;
            m_entries.push_back(std::move(entry));
        }
        closedir(directory);
    }
    Sort();
}

void EmoticonIndex::Sort()
{
    // The sort is stable, so of two equal names with equal counts the one from the earlier folder
    // comes first. Capitals go before small letters: "Z.gif" stands before "a.gif".
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const EmoticonEntry& a, const EmoticonEntry& b) {
        if (a.useCount != b.useCount)
            return a.useCount > b.useCount;
        return QString::compare(a.fileName, b.fileName, Qt::CaseSensitive) < 0;
    });
}

QByteArray EmoticonIndex::PageText(bool fade) const
{
    QByteArray page = "<html><center>\r\n";
    const QByteArray attributes = fade ? "class=\"fade\"" : "";
    int used = 0;
    bool ruleWritten = false;
    for (const EmoticonEntry& entry : m_entries) {
        // This relies on the sort having put the used entries first: with 41 pictures, 15 of them
        // used, the rule follows the fourteenth. With 40 pictures, or with counting off, there is
        // none.
        if (entry.useCount != 0 && ++used == kRuleBeforeUsed && m_entries.size() > kRuleFromEntries && !ruleWritten) {
            page += "\r\n<HR>\r\n";
            ruleWritten = true;
        }
        page += "<a href=\"" + FileUrlText(entry.nativePath) + "\"><img src=\"" + DataUrlText(entry) + "\" " +
                attributes + " border=\"0\"></a>&nbsp;\r\n";
    }
    if (fade)
        page += QByteArray("\r\n\r\n") + kFadeStyle;
    page += "\r\n</body>\r\n</html>";
    return page;
}

// The pointer leads into m_entries, so it is good only until the entries are listed or sorted
// again.
const EmoticonEntry* EmoticonIndex::Find(const QUrl& url) const
{
    if (!url.isLocalFile())
        return nullptr;
    // The path is taken still encoded and decoded once to raw bytes, so a name that is no UTF-8
    // still equals its nativePath.
    const QByteArray nativePath = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    for (const EmoticonEntry& entry : m_entries) {
        if (entry.nativePath == nativePath)
            return &entry;
    }
    return nullptr;
}

int EmoticonIndex::UseCount(const QString& path)
{
    return std::max(0, int(ReadRegInt(Wide(path), 0, kUseCountKey, HKEY_CURRENT_USER)));
}

void EmoticonIndex::CountUse(const QString& path)
{
    const int count = UseCount(path);
    // At the largest int the count stays as it is, since adding one would overflow.
    if (count == std::numeric_limits<int>::max())
        return;
    CreateRegKey(HKEY_CURRENT_USER, kUseCountKey);
    WriteRegInt(Wide(path), count + 1, kUseCountKey, HKEY_CURRENT_USER);
}
