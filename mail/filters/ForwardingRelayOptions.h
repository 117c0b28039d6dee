#pragma once
// How a message that a filter forwards to a mobile device is written, as the forwarding
// settings store them ("_SETUP_FILTERS_FORWARDING_..." of the product key). In relay mode
// the forward keeps the message's subject and names its sender as Reply-To; it is still
// sent from the user's own address, since a mail claiming the original sender would be
// forged and refused by the receiving servers. Otherwise it takes the settings' subject
// and may name the sender and subject in its text.
#include "platform/WinTypes.h"

#include <QString>

struct ForwardingRelayOptions {
    BOOL relay = TRUE;
    BOOL includeDate = TRUE;
    BOOL includeSubject = TRUE;
    BOOL includeFrom = TRUE;
    BOOL keepShort = FALSE;
    BOOL removeSpaces = FALSE;
    BOOL parseBody = FALSE;
    QString openingTag;
    QString closingTag;
    // The subject used outside relay mode.
    QString subject;

    static ForwardingRelayOptions Read();

    QString Subject(const QString& originalSubject) const;
    // The text sent: the chosen header lines (with their labels unless kept short), a
    // blank line and the body, with the tagged parts and the repeated blanks taken out
    // when asked.
    QString Text(const QString& from, const QString& subject, const QString& date, const QString& body) const;

    // Every part from an opening tag to the next closing tag (both included) removed;
    // an opening tag without a closing one is left as it stands.
    static QString RemoveTagged(const QString& text, const QString& openingTag, const QString& closingTag);
    // Runs of blanks become one blank and runs of empty lines one line end.
    static QString RemoveRepeatedSpaces(const QString& text);
};
