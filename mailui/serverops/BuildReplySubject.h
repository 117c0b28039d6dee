#pragma once
// The subject of a reply or forward, counting repeated answers: "hello" gives "Re: hello",
// "Re: hello" gives "Re[2]: hello", "Re[2]: hello" gives "Re[3]: hello" (up to 999).
#include "platform/WinTypes.h"

#include <QString>

QString BuildReplySubject(const QString& subject, BOOL forward);
