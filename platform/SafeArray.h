#pragma once
// SAFEARRAY: an array with its bounds and element type, as module interfaces pass lists.
// The element kinds are those the interfaces use: BSTR, VARIANT, interfaces, plain values
// and records. The array owns its elements: destroying it frees BSTRs (those inside records
// too), clears VARIANTs and releases interfaces.
#include "platform/Bstr.h"
#include "platform/Guid.h"
#include "platform/HResult.h"

using VARTYPE = uint16_t;
using USHORT = uint16_t;

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// fFeatures bits.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// A record type that arrays hold by value (VT_RECORD): its identity, its size and which of
// its pointer-sized slots hold BSTRs (bit i: the BSTR at byte offset i * sizeof(BSTR)).
// An array keeps its own copy of the description, so it outlives the module that made it.
struct RecordDescription {
    GUID guid;
    ULONG size;
    uint64_t bstrSlots;
};

// The bounds are stored right-most dimension first, as the platform does; an array of
// one dimension is not affected by that order.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    VARTYPE vt; // the element type (FADF_HAVEVARTYPE)
    RecordDescription record; // the element type (FADF_RECORD)
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

// rgsabound lists the dimensions left-most first. Elements start zeroed. NULL for an
// element type that an array cannot hold or when memory runs out.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// A one-dimensional VT_RECORD array of zeroed records; NULL for a description whose BSTR
// slots do not fit its size, or when memory runs out.
SAFEARRAY* SafeArrayCreateRecordVector(const RecordDescription& record, LONG lLbound, ULONG cElements);
// The description of a VT_RECORD array; E_INVALIDARG for any other array.
HRESULT SafeArrayGetRecordDescription(SAFEARRAY* psa, RecordDescription* record);
// Frees the elements and the array; DISP_E_ARRAYISLOCKED while it is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// A deep copy: BSTRs and VARIANTs copied, interfaces AddRef'd.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// nDim counts from 1 (the left-most dimension); DISP_E_BADINDEX outside.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// rgIndices holds one index per dimension, left-most first. GetElement copies the element
// out (a new BSTR, a VariantCopy, an AddRef'd interface) and PutElement copies it in,
// freeing what the slot held; the caller keeps what it passed and owns what it got.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and gives the element storage.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
