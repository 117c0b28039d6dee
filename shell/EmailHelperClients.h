#pragma once
// The program's clients of the mail helper module ("Corvane.dll") that build outgoing
// header text.
#include "platform/WinTypes.h"

#include <QString>

#include <string>
#include <string_view>

// The bytes in Base64 through the module, without line breaks unless keepLineBreaks; ""
// when the module cannot be created.
std::string Base64EncodeData(std::string_view bytes, BOOL keepLineBreaks);

// A header text as RFC 2047 words ("=?charset?B?...?=", joined by CR LF TAB). ASCII text
// stays as it is (TRUE); empty text gives FALSE. The text goes into charset when that is a
// single-byte-style charset that holds every character, else into "utf-8". Each word holds
// whole characters only, so every word decodes on its own.
BOOL EncodeMimeHeaderText(QString& text, const QString& charset);
