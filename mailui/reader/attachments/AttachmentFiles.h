#pragma once
// Where the extracted parts of the shown message live, and which of them the user sees.
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QString>

#include <vector>

// The file of a part in the reader's folder.
QString AttachmentPath(const QString& folder, const QString& fileName);
// "Tweak_ShowInlineAttachments": inline parts are listed too (0 when missing).
bool ShowsInlineAttachments();
// Indexes of the parts the user sees, in part order: every part when inline parts are
// shown, else the ordinary ones.
std::vector<int> ShownAttachmentIndexes(const ReaderAttachments& parts);

// "#EReaderLastAttachPath": where attachments were last saved; the user's documents folder
// until then.
QString LastAttachmentFolder();
void RememberAttachmentFolder(const QString& folder);
