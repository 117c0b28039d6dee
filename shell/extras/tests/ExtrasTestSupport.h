#pragma once
// What the tests of the shell's smaller windows share: a language file made from a table of
// lines, mail accounts written to the registry, and a crash file.
#include <QString>

#include <map>

namespace ExtrasTest {
// Writes the lines ("0846:text") to a language file in the test home and loads it into the
// program's table; gives the file's path.
QString LoadLanguage(const std::map<int, QString>& lines);
// Account number n with that address and SMTP server; no server leaves it without one.
void SaveAccount(int number, const QString& email, const QString& smtpServer = QString(), int smtpPort = 25,
                 bool authenticate = false);
// Removes every stored account.
void RemoveAccounts();
// A crash file with those bytes in a fresh folder; gives its path.
QString WriteCrashFile(const QByteArray& bytes);
} // namespace ExtrasTest
