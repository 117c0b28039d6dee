#pragma once
// Opens a composer that answers or forwards a received message: its body prepared from
// the message (quoted under an "Original Message" block, its parts in the composer's own
// temporary folder), the recipients of a reply or a reply to all, and the account.
#include <QString>

class CSendEmailDlg;
class EMAILDATA;
class MAILDETAILS;
class QWidget;

// mode: CSendEmailDlg::FORWARD or CSendEmailDlg::REPLY. The composer is modeless, deletes
// itself when closed and is shown; it is also given back.
CSendEmailDlg* OpenReplyComposer(QWidget* parent, MAILDETAILS& message, int account, int mode, bool replyAll);
// The same for the message at index of the account's list (copied under the list's lock);
// nullptr when there is no such message.
CSendEmailDlg* OpenReplyComposer(QWidget* parent, EMAILDATA& messages, int account, int index, int mode,
                                 bool replyAll);

// The subject of an answer, until the page's own rule takes over: filled by
// SetReplySubjectRule; without one the message's subject as it is.
void SetReplySubjectRule(QString (*rule)(const QString& subject, int mode));
