#pragma once
// The maker's message to the users of background checks: a text on the update site whose
// first three characters are its number, then a line break of two characters and the text
// shown. A number is shown once: the first one seen is only remembered
// ("UPGRADE_custom_message_dont_show"), a later different one is shown and remembered.
#include <QString>

#include <optional>

namespace LiveUpdate::CustomMessage {

inline constexpr char kSitePath[] = "/misc/live_update/_update_message";
inline constexpr char kLinkPath[] = "/misc/live_update/_reload_page_update_message.html";

struct Message {
    QString number;
    // From the sixth character on; empty for a message of five characters or fewer.
    QString text;
};

// A fetched text as a message: only when its first three characters are decimal digits.
std::optional<Message> Parse(const QString& fetched);
// The language's own message (not for ENGLISH), else the generic one.
std::optional<Message> Fetch(const QString& languageName);
// Remembers the number; true when the message is to be shown.
bool TakeForShowing(const Message& message);

} // namespace LiveUpdate::CustomMessage
