/*
 * Sets up the store and language for the folder tests and puts messages into it, singly through
 * the program's own saving or in bulk as files followed by an index rebuild.
 */
#include "mailui/folders/tests/FoldersTestStore.h"

#include "foundation/CLang.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "testsupport/DialogTestSupport.h"

void FoldersTestStore::SetUpTestSuite()
{
    EmptyMailStore::SetUpTestSuite();
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
}

void FoldersTestStore::SetUp()
{
    EmptyMailStore::SetUp();
}

std::string RawMessage(const QString& from, const QString& subject, const std::string& body, const QString& to,
                       const QString& date)
{
    // Header lines end in CRLF and an empty line separates them from the body. Names and subjects
    // go in unencoded.
    return "From: " + from.toStdString() + "\r\nTo: " + to.toStdString() + "\r\nSubject: " + subject.toStdString() +
           "\r\nDate: " + date.toStdString() + "\r\n\r\n" + body;
}

QString StoreMessage(const QString& folder, const std::string& raw, bool read, const QString& trackingKey)
{
    return SaveMessageToFolder(raw, trackingKey, 0, FALSE, read ? TRUE : FALSE, FALSE, FALSE, FALSE, FALSE,
                               u"me@home.example"_qs, u"Home"_qs, folder, 0);
}

void WriteMessages(const QString& folder, int count, const std::function<std::string(int n)>& raw)
{
    ASSERT_TRUE(EnsureMailFolder(folder));
    const QString path = GetMailFolderPath(folder);
    for (int n = 0; n < count; ++n) {
        // The file number is padded to five digits, as in m00007.cv_mail for n = 7, so names sort
        // in the order written.
        CEmailFile message;
        message.m_sText = raw(n);
        ASSERT_TRUE(WriteFileWhole(path + QStringLiteral("/m%1.cv_mail").arg(n, 5, 10, QLatin1Char('0')),
                                   message.ToBytes(), false));
    }
    // Writing the files directly does not touch the index, so it has to be built from them.
    CEmailFolderCache cache;
    ASSERT_TRUE(cache.SetFolder(folder));
    ASSERT_TRUE(cache.Rebuild());
}
