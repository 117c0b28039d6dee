#pragma once
// The raw RFC 822 text of one message with its header fields. The header is the text
// before the first blank line (all of it when there is none), the body the text after it;
// lines may end in CR LF or, as some programs write them, in a lone LF or CR.
// Field values are returned as text through the system code page, byte for character.
#include "platform/WinTypes.h"

#include <QString>

#include <string>

class CEmailRawMessage {
public:
    // A null text empties the message.
    BOOL SetText(const char* text);
    void Attach(std::string text);
    // -1 while no text is held.
    int GetLength() const { return m_hasText ? int(m_text.size()) : -1; }
    const std::string& GetText() const { return m_text; }

    // The occurrence-th field of that name (from 0), unfolded, tabs removed and trimmed.
    QString GetHeaderField(const char* name, int occurrence = 0) const;
    std::string GetHeader() const;
    std::string GetBody() const;
    // Just after the first blank line; an empty text when there is none.
    const char* GetBodyStart() const;

    QString GetMessageId() const { return GetHeaderField("Message-ID"); }
    QString GetSubject() const { return GetHeaderField("Subject"); }
    QString GetFrom() const { return GetHeaderField("From"); }
    QString GetTo() const { return GetHeaderField("To"); }
    QString GetCc() const { return GetHeaderField("Cc"); }
    QString GetDispositionNotificationTo() const { return GetHeaderField("Disposition-Notification-To"); }
    // "Date", else what follows the last ";" of the first "Received".
    QString GetDate() const;
    // The first non-empty of Reply-To, From, Sender and Return-Path.
    QString GetReplyAddress() const;

private:
    struct Split {
        size_t headerEnd;
        size_t bodyStart; // npos without a blank line
    };
    Split SplitAtBlankLine() const;

    std::string m_text;
    bool m_hasText = false;
};
