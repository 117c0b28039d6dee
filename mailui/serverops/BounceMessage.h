#pragma once
// Bouncing: the page sends a "user unknown" delivery report for each selected message
// straight to the mail exchanger of its sender's domain, so the sender takes the mailbox
// for non-existent. Runs on the window thread behind a modeless wait window.
#include "platform/WinTypes.h"

#include <vector>

class CEmailPP;
class CWaitForEmail;
class EMAILDATA;
class MAILDETAILS;

// What BounceMessage did.
enum BounceResult {
    BounceSkipped = 0,
    BounceSent = 1,
    BounceFailed = 2,
};

// The question before a bounce; TRUE when the user answered Yes.
BOOL ConfirmBounce();

// Delivers the report for the record on port 25 of its sender's first mail exchanger,
// under the network time-out. A record bounced before is bounced again only when the user
// says so. Boxes are shown with the wait window hidden.
int BounceMessage(const MAILDETAILS& record, CWaitForEmail& progress);

// The page's bounce command for the rows of keys: asks first, then bounces one message
// after the other until the user cancels, keeping the bounced and bounce-failed marks and
// their logs. A key that no longer names a record reloads the list and ends the command.
void BounceSelectedMessages(CEmailPP& page, EMAILDATA& messages, const std::vector<LPARAM>& keys);
