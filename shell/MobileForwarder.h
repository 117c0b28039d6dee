#pragma once
// Forwards a text to the user's mobile device for a module (WM_FORWARD_TO_MOBILE): on a
// thread of its own it asks the user (through the dialog service), sends the text over the
// forwarding server with up to three attempts, reports the outcome in a box and tells the
// module with WM_FORWARD_TO_MOBILE_DONE. Forwardings that wait between attempts or on a
// box end at once when the program shuts down.
#include "foundation/HostMessages.h"

#include <QString>

class MobileForwarder {
public:
    static constexpr int ATTEMPTS = 3;

    // Checks the block (six texts, two decimal window handles). On success the block is
    // taken over, freed, and a forwarding thread is started: true. Otherwise the block
    // stays the sender's: false.
    static bool Start(FORWARD_TO_MOBILE_INFO* block);

    // Ends every running forwarding at once (its sends cancelled, its waits cut short) and
    // waits up to waitMs for their threads.
    static void CancelAll(int waitMs);

    // The body cut to the device's limit (0: no limit), never between the two halves of
    // a character.
    static QString CutToLimit(const QString& body, int limit);
    // The pause before the next attempt, from the clock: (seconds of the minute x 300) ms
    // plus (ticks mod 3) whole seconds.
    static int RetryDelayMs();
};
