/*
 * Builds attachment paths, picks the parts to show and keeps the last used folder; the inline
 * option and that folder are read from the registry at each call, so a change takes effect the
 * next time.
 */
#include "mailui/reader/attachments/AttachmentFiles.h"

#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"

#include <QDir>

// The separator is added only when missing: D:/t and a.txt give D:/t/a.txt, and so does D:/t/ with
// a.txt.
QString AttachmentPath(const QString& folder, const QString& fileName)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + fileName;
    return folder + u'/' + fileName;
}

bool ShowsInlineAttachments()
{
    return ReadRegInt(u"Tweak_ShowInlineAttachments", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

// The results are positions in parts: an ordinary, an inline and an ordinary part give 0 and 2
// while the option is off.
std::vector<int> ShownAttachmentIndexes(const ReaderAttachments& parts)
{
    const bool withInline = ShowsInlineAttachments();
    std::vector<int> shown;
    for (size_t i = 0; i < parts.size(); ++i)
        if (withInline || !parts[i].IsInline())
            shown.push_back(int(i));
    return shown;
}

// Tries the remembered folder, then the user's documents folder, then the home folder; an empty
// stored text counts as none.
QString LastAttachmentFolder()
{
    QString folder;
    if (ReadRegString(u"#EReaderLastAttachPath", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) && !folder.isEmpty())
        return folder;
    WCHAR documents[MAX_PATH] = {};
    if (SHGetSpecialFolderPathDyn(0, documents, CSIDL_PERSONAL, FALSE))
        return QString::fromUtf16(documents);
    return QDir::homePath();
}

void RememberAttachmentFolder(const QString& folder)
{
    WriteRegString(u"#EReaderLastAttachPath", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
