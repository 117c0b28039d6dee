/*
 * Each opener gathers the context of one message, puts it into a reader on the stack and runs it
 * modally; the server and folder openers then read its flags back. Folder rows and stored files
 * are parsed here from their raw text, while for a server message only the UIDL, account, index
 * and opener are set. A message that cannot be found or read returns before a window is shown.
 */
#include "mailui/reader/ReaderOpeners.h"

#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/folders/StoredMessageViewer.h"
#include "mailui/reader/CEmailViewMessage.h"

#include <mutex>

namespace {
void FillFromRawText(const std::string& raw, MAILDETAILS& record)
{
    CEmailRawMessage message;
    message.SetText(raw.c_str());
    CEmailHelperClient helper;
    FillMailDetails(message, record, FALSE, TRUE, helper);
}
} // namespace

ReaderOutcome ReadServerMessage(QWidget* parent, HWND opener, int account, int index)
{
    ReaderOutcome outcome;
    if (account < 0 || account >= EMAILDATA::kLists || index < 0)
        return outcome;
    CEmailViewMessage reader(parent);
    {
        EMAILDATA& messages = TheEmailData();
        // The lock covers only the copy of the UIDL and is released before DoModal, so the list is
        // not blocked while the user reads.
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        const auto& list = messages.lists[size_t(account)];
        if (size_t(index) >= list.size())
            return outcome;
        reader.m_strUidl = list[size_t(index)].sUid;
    }
    reader.m_nAccount = account;
    reader.m_nMessage = index;
    reader.m_hOpener = opener;
    reader.DoModal();
    outcome.answered = reader.m_bAnswered != FALSE;
    outcome.deleted = reader.m_bDeleted != FALSE;
    return outcome;
}

bool ReadFolderMessage(QWidget* parent, CEmailFolderCache& folder, int row, bool ownSent)
{
    std::string raw;
    // The row is tested before GetAt, so a row outside the folder never reaches it.
    if (row < 0 || row >= folder.GetCount() || !folder.GetAt(row).LoadRawText(raw))
        return false;
    CEmailViewMessage reader(parent);
    FillFromRawText(raw, reader.m_details);
    reader.m_bFromFolder = TRUE;
    reader.m_pFolderCache = &folder;
    reader.m_nFolderEntry = row;
    reader.m_bOwnSentMessage = ownSent ? TRUE : FALSE;
    reader.m_nAccount = AccountOfStoredMessage(folder.GetAt(row));
    // With another kind of parent m_hOpener stays 0, and Previous and Next do nothing.
    if (auto* window = qobject_cast<CEmailFoldersDialog*>(parent))
        reader.m_hOpener = window->Handle();
    reader.DoModal();
    return reader.m_bAnswered != FALSE;
}

bool ReadStoredMessageFile(QWidget* parent, const QString& path, bool fromFolder)
{
    CEmailFile file;
    if (!file.ReadFile(path) || file.IsDamaged())
        return false;
    CEmailViewMessage reader(parent);
    FillFromRawText(file.m_sText, reader.m_details);
    reader.CheckSentFolderPath(path);
    if (fromFolder)
        reader.m_bFromFolder = TRUE;
    else
        reader.m_bNoAccountContext = TRUE;
    reader.DoModal();
    // True means the file was shown; unlike the result of ReadFolderMessage it says nothing about
    // an answer.
    return true;
}
