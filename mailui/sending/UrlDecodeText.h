#pragma once
// Percent-decoding of the values of a mailto link. A run of escapes is read as UTF-8 when
// its bytes are valid UTF-8, else one byte per character (Latin-1); an escape that is cut
// or not hexadecimal stays as it is written. A "+" stays a "+".
#include "platform/WinTypes.h"

#include <QString>

// Decodes in place, then makes every line break CR LF ("\r\n" and a lone "\n"). TRUE when
// the text was decoded (always, as the decoder cannot fail).
BOOL UrlDecodeText(QString& text);
