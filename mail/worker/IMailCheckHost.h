#pragma once
// What the mail check needs of parts of the program that live above the mail engine: the
// e-mail page's visibility, the new-mail tray icon and the automatic-reply queue. The
// program installs one host at start; without one the page counts as hidden, no icon is
// shown and no automatic reply is queued. Called on the worker thread: implementations
// reach windows only by posted messages.
#include "mail/accounts/MAILDETAILS.h"

#include <QString>

class IMailCheckHost {
public:
    virtual ~IMailCheckHost() = default;
    virtual bool IsEmailPageVisible() = 0;
    // add: put the new-mail icon (id 2, callback WM_MAIL_ICON_NOTIFY) into the tray with
    // the tooltip; otherwise only its tooltip changes.
    virtual void ShowNewMailIcon(const QString& tooltip, bool add) = 0;
    virtual void QueueAutoResponse(const MAILDETAILS& record, int account) = 0;
};

// The host must outlive its installation; null removes it.
void SetMailCheckHost(IMailCheckHost* host);
IMailCheckHost* GetMailCheckHost();
