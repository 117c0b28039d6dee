/*
 * Points the dialog's confirmBounce and bounce services at ConfirmBounce and BounceMessage,
 * comparing the first one's answer with FALSE to get a bool.
 */
#include "mailui/folders/FoldersWindowBounce.h"

#include "mailui/serverops/BounceMessage.h"

void SetFoldersWindowBounce(CEmailFoldersDialog::Services& services)
{
    services.confirmBounce = [](QWidget*) { return ConfirmBounce() != FALSE; };
    services.bounce = [](const MAILDETAILS& record, CWaitForEmail& progress) { return BounceMessage(record, progress); };
}
