/*
 * Decides whether messages are read in the program, hands a raw message to the desktop through a
 * temporary file, and finds a message's account by short name. The three functions don't call each
 * other.
 */
#include "mailui/folders/StoredMessageViewer.h"

#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/store/CCachedEmail.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

bool ReadsInOwnReader()
{
    return ReadRegInt(u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_READ", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

bool OpenInDefaultMailProgram(const std::string& raw)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/calvoro-message-XXXXXX.eml"));
    // The mail program opens the file after this call returns, so it stays.
    file.setAutoRemove(false);
    // A short write counts as failure, so a truncated message is not opened.
    if (!file.open() || file.write(raw.data(), qint64(raw.size())) != qint64(raw.size()))
        return false;
    // Closing flushes buffered data before another program reads the file; fileName() stays valid
    // afterwards.
    file.close();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName()));
}

int AccountOfStoredMessage(const CCachedEmail& row)
{
    EmailAccountList& accounts = TheAccountList();
    for (int i = 0; i < accounts.GetCount(); ++i) {
        EmailAccountSettings settings;
        if (accounts.GetAccount(i, settings) && settings.sShortName == row.m_sAccountShortName)
            return i;
    }
    return -1;
}
