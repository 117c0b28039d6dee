#pragma once
// Shared pieces of the store tests: a fixture that starts each test with an empty mail
// store, the message files of a folder, and whether a folder's index agrees with them.
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreTestInstall.h"

#include <gtest/gtest.h>

#include <QDir>

class EmptyMailStore : public testing::Test {
protected:
    static void SetUpTestSuite() { StoreTestInstall::Prepare(); }
    void SetUp() override
    {
        QDir(GetMailRoot()).removeRecursively();
        QDir().mkpath(GetMailRoot());
    }
};

// The folder's "*.cv_mail" file names, sorted.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(GetMailFolderPath(folder)).entryList({u"*.cv_mail"_qs}, QDir::Files, QDir::Name);
}

// Whether the folder's index, loaded without validation, agrees with its message files in
// count and total size.
inline bool IndexInStep(const QString& folder)
{
    CEmailFolderCache cache;
    return cache.SetFolder(folder) && cache.Load(FALSE) && cache.MatchesFolderFiles();
}
