/*
 * Converts between a QStringList and a VARIANT holding a SAFEARRAY of texts. Writing builds the
 * array completely before out is touched. Reading walks the first dimension and lets ReadElement
 * pass over what is not a text, so the list can be shorter than the array.
 */
#include "platform/VariantStringList.h"

namespace {
QString FromBstr(BSTR text)
{
    return QString::fromUtf16(text, qsizetype(SysStringLen(text)));
}

// The element fetched is this function's own copy, so it is freed here, also when a VARIANT turns
// out to hold no text.
bool ReadElement(SAFEARRAY* array, VARTYPE type, LONG index, QString& out)
{
    if (type == VT_BSTR) {
        BSTR text = nullptr;
        if (FAILED(SafeArrayGetElement(array, &index, &text)))
            return false;
        out = FromBstr(text);
        SysFreeString(text);
        return true;
    }
    if (type == VT_VARIANT) {
        VARIANT element;
        VariantInit(&element);
        if (FAILED(SafeArrayGetElement(array, &index, &element)))
            return false;
        const bool isText = element.vt == VT_BSTR;
        if (isText)
            out = FromBstr(element.bstrVal);
        VariantClear(&element);
        return isText;
    }
    return false;
}

BOOL Walk(QStringList& list, VARIANT* variant)
{
    if (!variant || !(variant->vt & VT_ARRAY) || (variant->vt & VT_BYREF) || !variant->parray)
        return FALSE;
    SAFEARRAY* array = variant->parray;
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return FALSE;
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)))
        return TRUE;
    // The 64-bit index can step past an upper bound of 2147483647 and end the loop. Bounds of 0
    // and -1, an empty array, give no pass.
    for (int64_t index = lower; index <= upper; ++index) {
        QString text;
        if (ReadElement(array, type, LONG(index), text))
            list.append(text);
    }
    return TRUE;
}
} // namespace

BOOL StringArrayToVariant(VARIANT* out, const QStringList& items)
{
    if (!out)
        return FALSE;
    if (items.isEmpty())
        return TRUE;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(items.size()));
    if (!array)
        return FALSE;
    for (LONG i = 0; i < LONG(items.size()); ++i) {
        const QString& item = items[i];
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(item.utf16()), UINT(item.size()));
        const HRESULT hr = text ? SafeArrayPutElement(array, &i, &text) : E_OUTOFMEMORY;
        SysFreeString(text);
        if (FAILED(hr)) {
            // Frees the texts already put in as well; out stays unwritten.
            SafeArrayDestroy(array);
            return FALSE;
        }
    }
    out->vt = VT_ARRAY | VT_BSTR;
    out->parray = array;
    return TRUE;
}

BOOL VariantToStringArray(QStringList& list, VARIANT* variant, BOOL clear)
{
    list.clear();
    const BOOL walked = Walk(list, variant);
    // Also cleared when the walk failed.
    if (clear && variant)
        VariantClear(variant);
    return walked;
}
