#pragma once
// Texts between QString and the BSTRs of the document interfaces.
#include "platform/Bstr.h"
#include "platform/Variant.h"

#include <QString>

// A new BSTR the caller frees; E_OUTOFMEMORY when none could be made.
inline HRESULT ReturnBstr(const QString& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

inline QString FromBstr(BSTR text)
{
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

// A VARIANT's value as text: texts as they are, numbers in decimal; empty for the rest.
inline QString VariantText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BSTR: return FromBstr(value.bstrVal);
    case VT_I2: return QString::number(value.iVal);
    case VT_I4: return QString::number(value.lVal);
    case VT_INT: return QString::number(value.intVal);
    case VT_UI4: return QString::number(value.ulVal);
    case VT_BOOL: return value.boolVal ? u"true"_qs : u"false"_qs;
    default: return QString();
    }
}

// A VT_BSTR variant of the text, or VT_NULL for a null QString.
inline HRESULT ReturnVariantText(const QString& text, VARIANT* out)
{
    if (!out)
        return E_POINTER;
    VariantInit(out);
    if (text.isNull()) {
        out->vt = VT_NULL;
        return S_OK;
    }
    out->vt = VT_BSTR;
    return ReturnBstr(text, &out->bstrVal);
}
