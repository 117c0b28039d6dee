#pragma once
// Bytes and 8-bit text inside BSTRs: one byte per UTF-16 unit through the system code
// page, which maps all 256 byte values both ways, so binary data survives the trip. The
// byte count travels beside such a BSTR; SysStringLen of it is the same number.
#include "platform/Bstr.h"

#include <QString>

#include <string>
#include <string_view>

// A new BSTR of the whole byte string; NULL when memory runs out.
BSTR StdStringToBstr(std::string_view bytes);
// out = the whole BSTR in the system code page; a NULL BSTR leaves out unchanged.
void BstrToStdString(std::string& out, BSTR text);

// Wide text: a new BSTR of the whole text (NULL when memory runs out), and the text of a
// BSTR over its full length (empty for NULL).
BSTR QStringToBstr(const QString& text);
QString BstrToQString(BSTR text);
// The text of a BSTR that the caller owns, which is freed.
QString TakeBstrText(BSTR text);
