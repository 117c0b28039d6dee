#pragma once
// Guards for text that goes into a header field or onto an SMTP command line.
#include <QString>

// The text with every CR and LF replaced by a blank, so that it stays within its field.
QString WithoutLineBreaks(const QString& text);
// True when the text holds a control character (below U+0020, or U+007F): such text must
// not reach a command line.
bool HasControlCharacters(const QString& text);
