#pragma once
// A message record filled from a message's raw text, with its header fields decoded, and
// the address an answer to it goes to.
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/MAILDETAILS.h"

class CEmailHelperClient;

// countAttachments: the attachments are counted (nothing is written to disk); setBody:
// the record keeps the body.
void FillMailDetails(const CEmailRawMessage& raw, MAILDETAILS& record, BOOL countAttachments, BOOL setBody,
                     CEmailHelperClient& helper);
// The bare reply address, else the bare From address.
QString GetSenderAddress(const MAILDETAILS& record, CEmailHelperClient& helper);
// The message's key in the action logs.
QString MessageLogKeyOf(const MAILDETAILS& record);
