#pragma once
// The program's clients of the mail helper module ("Corvane.dll") that build outgoing
// message text.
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

// The text of an HTML source without its tags, entities replaced; with tagsOnly the
// source's line breaks and runs of blanks stay as they are. Goes through the system code
// page. The source unchanged when the module cannot be created.
QString StripHtmlTags(const QString& html, BOOL tagsOnly);
// A plain text as an HTML fragment: the markup characters escaped, tabs as two non-breaking
// blanks, each CR LF as "<BR>" and a line break. Every character is kept (the text passes
// the module as UTF-8 bytes). The text unchanged when the module cannot be created.
QString ConvertPlainTextToHtml(const QString& text);
