/*
 * Translates the text picked in a folder chooser into folder identifiers, and supplies the icon
 * set shared by folder views and menus. Group entries are expanded through CUserDefMailFolders,
 * single entries map to one identifier, and text that matches no entry leaves the result empty.
 */
#include "mailui/FolderChoice.h"

#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "mail/store/MailFolders.h"
#include "mailui/CUserDefMailFolders.h"

#include <QPixmap>

QString FolderChoiceEverything()
{
    return QStringLiteral("Calvoro");
}

void GetFolderIdsForChoice(QStringList& out, BOOL userFolder, const QString& text, const CUserDefMailFolders& folders)
{
    out.clear();
    // Tested before the texts, so a user folder that bears the name of a built-in entry still
    // gives its own identifier.
    if (userFolder) {
        out << QString::fromLatin1(kUserFolderPrefix) + text;
        return;
    }
    if (text == FolderChoiceEverything())
        folders.GetAllFolderIds(out);
    else if (text == LangLine(1361))
        CUserDefMailFolders::GetBuiltInFolderIds(out);
    else if (text == LangLine(1378))
        folders.GetUserFolderIds(out);
    else if (text == LangLine(1360))
        out << QString::fromLatin1(kDraftsFolder);
    else if (text == LangLine(1362))
        out << QString::fromLatin1(kSentFolder);
    else if (text == LangLine(1363))
        out << QString::fromLatin1(kTrashFolder);
    else if (text == LangLine(1364))
        out << QString::fromLatin1(kSpamFolder);
}

const std::vector<QIcon>& CreateFolderImageList()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // QPixmap needs the GUI application to exist by then.
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> made;
        for (UINT id : {128u, 8057u, 274u, 8037u, 138u, 137u, 8058u, 133u, 8066u}) {
            HICON icon = LoadIconResource(id);
            // An icon that fails to load leaves this transparent picture in its place, so the
            // positions used by callers, such as 4 in AppendMenuItems, do not shift.
            QPixmap picture(16, 16);
            picture.fill(Qt::transparent);
            if (icon != nullptr) {
                picture = QPixmap::fromImage(GetIconImage(icon).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                DestroyIcon(icon);
            }
            made.emplace_back(picture);
        }
        return made;
    }();
    return images;
}
