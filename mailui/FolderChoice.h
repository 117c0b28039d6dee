#pragma once
// What a pick in the folder chooser means: the folder identifiers to look in, and the
// shared 16x16 pictures of mail folders (0 local folders, 1 sent, 2 deleted, 3 spam,
// 4/5 user folder closed/open, 6 drafts, 7 waiting, 8 other mail program).
#include "platform/WinTypes.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

class CUserDefMailFolders;

// The product name, the entry for all folders.
QString FolderChoiceEverything();
// The texts are compared with the active language's lines.
void GetFolderIdsForChoice(QStringList& out, BOOL userFolder, const QString& text, const CUserDefMailFolders& folders);
const std::vector<QIcon>& CreateFolderImageList();
