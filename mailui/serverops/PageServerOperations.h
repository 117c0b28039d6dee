#pragma once
// What the e-mail page does against a POP3 server itself: deleting the selected messages
// (optionally keeping a copy in the trash folder), fetching a body the check left on the
// server, and handing a message to the outside reader. Each operation holds its own
// connection and the account's busy flag for its duration, and runs behind the page's
// modal wait window (PageOperationProgress).
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/WinTypes.h"

#include <QString>

#include <string>
#include <vector>

class CEmailPP;
class CPop3Connection;
class EMAILDATA;
struct FolderSaveBatch;
class MAILDETAILS;
class PageOperationProgress;
class QWidget;

// TRUE when the caller may go on: the body is there, the user did not want it, or it was
// fetched (then the record and its row's attachment cell are filled).
BOOL EnsureBodyDownloaded(CEmailPP& page, EMAILDATA& messages, int account, int index);
// Fetches the record's body from the account's server into record.
BOOL DownloadMessageBody(QWidget* page, int account, MAILDETAILS& record);

// Deletes the messages of the keys (rows of the page) on their servers, one connection
// per account in order of first appearance; removes from the lists the records that
// really went and refreshes the page.
BOOL DeleteSelectedOnServer(CEmailPP& page, EMAILDATA& messages, const std::vector<LPARAM>& keys, BOOL keepCopy);
// The same for the one message at index of the account's list, from another window (the
// reader), while that record still has the unique identifier uidl: TRUE when the server
// took the deletion; the record is then gone from the list (it is removed only while it
// is the same message).
BOOL DeleteListedMessageOnServer(QWidget* parent, EMAILDATA& messages, int account, int index, const QString& uidl,
                                 BOOL keepCopy);

// Connects and logs in; showSteps also moves the bar (10 %, 15 %). FALSE when either
// failed or the user cancelled.
BOOL ConnectForPageOperation(PageOperationProgress& progress, CPop3Connection& connection,
                             const EmailAccountSettings& account, BOOL showSteps);
// Marks the record's message deleted on the connection's server; with copies the whole
// message is stored in "CV_trash" first (fetched when the record has no body) and nothing
// is deleted unless that copy was written. The caller finishes the copies before the QUIT
// that makes the deletions count.
BOOL DeleteOneOnServer(CPop3Connection& connection, MAILDETAILS& record, PageOperationProgress& progress,
                       FolderSaveBatch* copies, const EmailAccountSettings& account);

// Removes from each account's list every record equal to one of the deleted ones (their
// run-time mark holds the account).
void RemoveDeletedRecords(EMAILDATA& messages, std::vector<MAILDETAILS>& deleted);
BOOL IsSameServerMessage(MAILDETAILS& record, MAILDETAILS& other);

// Writes the message to "_CV_TEMP_MAIL_MESSAGE.EML" in the user's own temporary folder
// and opens it with the desktop's reader; nothing when the file cannot be made.
void OpenInExternalReader(const std::string& rawHeader, const std::string& body);
