#pragma once
// The folders window bounces stored messages as the e-mail page bounces listed ones: the
// page's question first, then the same delivery report to the sender's mail exchanger.
#include "mailui/folders/CEmailFoldersDialog.h"

void SetFoldersWindowBounce(CEmailFoldersDialog::Services& services);
