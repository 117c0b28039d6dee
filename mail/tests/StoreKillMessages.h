#pragma once
// The messages that the kill test's child stores: each names its number in its Message-ID
// and has a body long enough to be stored compressed, so that its text shows whether a
// file is whole.
#include <QString>

#include <string>

inline const QString kKillFolderA = QStringLiteral("USER_KillA");
inline const QString kKillFolderB = QStringLiteral("USER_KillB");

inline std::string KillTestMessage(int id)
{
    const std::string number = std::to_string(id);
    std::string text = "From: Sender " + number + " <s" + number + "@kill.example>\r\nSubject: message " + number +
                       "\r\nMessage-ID: <" + number + "@kill.example>\r\n\r\n";
    for (int line = 0; line < 40; ++line)
        text += "Line " + std::to_string(line) + " of message " + number + ".\r\n";
    return text;
}

// The number in an index row's Subject, or -1.
inline int KillTestSubjectId(const QString& subject)
{
    return subject.startsWith(u"message "_qs) ? subject.mid(8).toInt() : -1;
}

// The number in a stored text's Message-ID, or -1.
inline int KillTestMessageId(const std::string& text)
{
    const size_t at = text.find("Message-ID: <");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 13);
}
