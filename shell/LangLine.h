#pragma once
// A line of the program's language file as a QString (empty when the file lacks it).
#include "foundation/CLang.h"

inline QString LangLine(int id)
{
    return QString::fromUtf16(GetLangText(id));
}
