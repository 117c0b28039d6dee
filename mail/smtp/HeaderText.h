#pragma once
// Guards for text that goes into a header field or onto an SMTP command line.
#include <QString>

// The text with every CR and LF replaced by a blank, so that it stays within its field.
QString WithoutLineBreaks(const QString& text);
// The text with every control character (CR, LF and TAB included) replaced by a blank.
QString WithoutControlCharacters(const QString& text);
// True when the text holds a control character (below U+0020, or U+007F): such text must
// not reach a command line.
bool HasControlCharacters(const QString& text);
// The text as an RFC 5322 quoted-string: between double quotes, '\' and '"' escaped, every
// control character a blank. Whatever it holds, it stays one word of its field.
QString QuotedString(const QString& text);
// True for an address that can stand between angle brackets as it is: not empty, and no
// blank, control character or character that would end the brackets or the field
// ('<', '>', ',', ';', ':', '"', '(', ')', '\').
bool IsPlainAddress(const QString& address);
