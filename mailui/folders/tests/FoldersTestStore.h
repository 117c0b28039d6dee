#pragma once
// What the folders window tests share: the program's English language file, the built
// modules installed for the store, an empty mail store per test, and stored messages.
#include "mail/tests/StoreTestChecks.h"

#include <QString>

#include <functional>
#include <string>

class FoldersTestStore : public EmptyMailStore {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

std::string RawMessage(const QString& from, const QString& subject, const std::string& body = "Hello",
                       const QString& to = QStringLiteral("Me <me@home.example>"),
                       const QString& date = QStringLiteral("Mon, 1 Jan 2024 10:00:00 +0000"));
// Stores the message read (or unread) in the folder and gives its path.
QString StoreMessage(const QString& folder, const std::string& raw, bool read = true, const QString& trackingKey = {});
// Writes count messages straight into the folder (raw text of message n) and indexes them
// by a rebuild: quick for large folders.
void WriteMessages(const QString& folder, int count, const std::function<std::string(int n)>& raw);
