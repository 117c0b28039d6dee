#pragma once
// VARIANT: one value of a named type, as module interfaces pass them.
#include "platform/SafeArray.h"
#include "platform/Unknown.h"

using VARIANT_BOOL = int16_t;
using DATE = double;
using SHORT = int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_RECORD = 36,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        SHORT iVal;
        uint16_t uiVal;
        BYTE bVal;
        int8_t cVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        SAFEARRAY* parray;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// An empty VARIANT (VT_EMPTY); it owns nothing.
void VariantInit(VARIANT* v);
// Frees what the VARIANT owns (its BSTR, its array with the elements, its interface
// reference) and leaves it VT_EMPTY. References (VT_BYREF) are not owned.
// DISP_E_BADVARTYPE for a type it does not know, leaving the VARIANT as it was.
HRESULT VariantClear(VARIANT* v);
// Clears dest, then copies source into it: a new BSTR, a copied array, an AddRef.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
