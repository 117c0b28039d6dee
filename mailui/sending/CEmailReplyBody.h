#pragma once
// The body a composer opens with when it forwards (1), answers (2) or re-edits (3) a
// message: the message's parts extracted into a new temporary folder (a forward and a
// re-edit carry its ordinary attachments), and either a quoted plain text or an HTML page
// that quotes the message under an "Original Message" block. The page is built from a
// parsed document (no window): its body attributes and inner body are kept, its inline
// pictures point into the temporary folder, its scripts are gone, and no reference to a
// local file of the message itself survives. Names, addresses and the subject of the
// message are written escaped.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class CEmailHelperClient;
class MAILDETAILS;

class CEmailReplyBody {
public:
    enum Mode { FORWARD = 1, REPLY = 2, REEDIT = 3 };

    // Fills the composer's members: the page path, the attachment list (forward and re-edit:
    // replaced), the temporary folder, the charset and, in plain-text mode, the body. FALSE
    // when no temporary folder could be made.
    BOOL PrepareBody(QString& htmlPath, QStringList& attachments, QString& tempFolder, QString& charset,
                     QString& plainBody, const QString& ownAddress, MAILDETAILS& source, int mode);

    // The page for the mode from a source page whose inline parts are in folder (content
    // reference, file name pairs); charset is that of the source text when the page names
    // none. For tests and the composition above.
    struct InlinePart {
        QString contentReference;
        QString fileName;
    };
    static QString ComposePage(const QString& sourcePage, const QString& sourceCharset, const QString& folder,
                               const QList<InlinePart>& inlineParts, const QString& ownAddress,
                               const QString& senderAddress, const QString& senderName, const QString& dateText,
                               const QString& subject, int mode, QString& documentCharset);

private:
    QString PrepareSourceHtml(MAILDETAILS& source, CEmailHelperClient& helper, QString& charset);
};
