#pragma once
// The answered mark of a message in an account's server list. A message carries one of
// the two marks, replied or forwarded: the later action wins. The mark goes to the record
// at the index only while it is still the message the reader showed (same UIDL), and the
// action logs follow it so the next check finds the same marks.
#include "platform/WinTypes.h"

#include <QString>

class EMAILDATA;

// FALSE (nothing changed) without a UIDL, for an index outside the list or when the record
// there has another UIDL.
BOOL MarkServerMessageAnswered(EMAILDATA& messages, int account, int index, const QString& uidl, BOOL replied);
