#pragma once
// Bytes and 8-bit text inside BSTRs: one byte per UTF-16 unit through the system code
// page, which maps all 256 byte values both ways, so binary data survives the trip. The
// byte count travels beside such a BSTR; SysStringLen of it is the same number.
#include "platform/Bstr.h"

#include <string>
#include <string_view>

// A new BSTR of the whole byte string; NULL when memory runs out.
BSTR StdStringToBstr(std::string_view bytes);
// out = the whole BSTR in the system code page; a NULL BSTR leaves out unchanged.
void BstrToStdString(std::string& out, BSTR text);
