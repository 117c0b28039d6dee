#pragma once
// Lists of texts in a VARIANT: a one-dimensional SAFEARRAY of BSTR with lower bound 0.
// Writers mark the VARIANT VT_ARRAY | VT_BSTR; readers also take a bare VT_ARRAY, as some
// modules write it, and find the element type in the array itself.
#include "platform/Variant.h"

#include <QStringList>

// An empty list gives TRUE and leaves out unwritten; FALSE when out is NULL or the array
// cannot be made. The caller owns the result (VariantClear).
BOOL StringArrayToVariant(VARIANT* out, const QStringList& items);
// Empties list, then walks the first dimension from its lower to its upper bound and
// appends every element that reads as a text (a BSTR, or a VARIANT holding one). TRUE when
// the array was walked; FALSE when the VARIANT holds no array or its bounds are unreadable.
// With clear the VARIANT is cleared afterwards.
BOOL VariantToStringArray(QStringList& list, VARIANT* variant, BOOL clear);
