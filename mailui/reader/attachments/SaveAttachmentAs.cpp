/*
 * Turns the path picked in a save dialog into a copy of the part's file; an empty path, which a
 * cancelled dialog returns, ends it without copying.
 */
#include "mailui/reader/attachments/SaveAttachmentAs.h"

#include "mailui/reader/attachments/AttachmentFiles.h"
#include "mailui/reader/attachments/CopyFileWithRetry.h"

#include <QFileDialog>

void SaveAttachmentAs(const QString& path, const QString& fileName, QWidget* parent)
{
    // The dialog asks before an existing file is replaced.
    const QString target =
        QFileDialog::getSaveFileName(parent, QString(), AttachmentPath(LastAttachmentFolder(), fileName));
    if (!target.isEmpty())
        CopyFileWithRetry(path, target, parent, MB_RETRYCANCEL);
}
