#pragma once
// Plain text as a whole HTML page, for replies and the reader.
#include "platform/WinTypes.h"

#include <QString>

class CEmailHelperClient;
class MAILDETAILS;

// "<META http-equiv="Content-Type" content="text/html; charset=...">", or empty for an
// empty charset. The charset is written as an attribute value, escaped.
QString BuildCharsetMetaTag(const QString& charset);
// The text with "&", "<", ">" and '"' as entities.
QString EscapeHtmlText(const QString& text);
// With decode, the source message's body (text ignored) is first decoded to plain text
// and its charset noted, escaped, and every line break made "<BR>" CR LF. The result is
// "<HTML><HEAD>meta</HEAD><BODY>\r\n...\r\n</BODY></HTML>" (no meta without decode).
void PlainTextToHtmlDocument(QString& text, MAILDETAILS& source, BOOL decode, CEmailHelperClient& helper);
