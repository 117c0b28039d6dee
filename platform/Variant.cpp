/*
 * Resets, frees and copies VARIANT values by branching on the type tag. VT_BYREF is tested first,
 * then VT_ARRAY, then the single types, so a reference to an array is treated as a reference and
 * its storage stays with its owner. VariantCopy relies on VariantClear to empty the target, so the
 * target must already hold a valid tag.
 */
#include "platform/Variant.h"

namespace {
// Types whose value lies in the VARIANT itself: nothing to free, and a plain assignment copies
// them.
bool IsKnownScalar(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}
} // namespace

void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    *v = VARIANT{};
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    const VARTYPE vt = v->vt;
    if (vt & VT_BYREF) {
        // A reference points at storage its owner frees.
    } else if (vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayDestroy(v->parray);
        // When the array cannot be destroyed the VARIANT keeps it, so ownership is not lost.
        if (FAILED(hr))
            return hr;
    } else if (vt == VT_BSTR) {
        SysFreeString(v->bstrVal);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (v->punkVal)
            v->punkVal->Release();
    } else if (!IsKnownScalar(vt)) {
        return DISP_E_BADVARTYPE;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    // Clearing dest would free the source as well.
    if (dest == source)
        return S_OK;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    const VARTYPE vt = source->vt;
    if (vt & VT_BYREF) {
        *dest = *source;
    } else if (vt & VT_ARRAY) {
        SAFEARRAY* copy = nullptr;
        hr = SafeArrayCopy(source->parray, &copy);
        if (FAILED(hr))
            return hr;
        dest->vt = vt;
        dest->parray = copy;
    } else if (vt == VT_BSTR) {
        BSTR copy = nullptr;
        if (source->bstrVal) {
            // Copied by byte length, so embedded zeros and an odd last byte survive.
            copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source->bstrVal),
                                         SysStringByteLen(source->bstrVal));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        *dest = *source;
        if (dest->punkVal)
            dest->punkVal->AddRef();
    } else if (IsKnownScalar(vt)) {
        *dest = *source;
    } else {
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}
