#include "platform/SafeArray.h"

#include "platform/Variant.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// Bounds through a pointer: the struct declares one, the allocation holds cDims.
SAFEARRAYBOUND* Bounds(SAFEARRAY* psa)
{
    return psa->rgsabound;
}

size_t ElementCount(SAFEARRAY* psa)
{
    size_t count = 1;
    for (UINT i = 0; i < psa->cDims; ++i)
        count *= Bounds(psa)[i].cElements;
    return psa->cDims ? count : 0;
}

// The storage bounds are right-most first; indices come left-most first.
bool ElementAddress(SAFEARRAY* psa, const LONG* rgIndices, char** address)
{
    size_t offset = 0;
    size_t stride = 1;
    for (UINT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& bound = Bounds(psa)[i];
        const int64_t index = int64_t(rgIndices[psa->cDims - 1 - i]) - bound.lLbound;
        if (index < 0 || index >= int64_t(bound.cElements))
            return false;
        offset += size_t(index) * stride;
        stride *= bound.cElements;
    }
    *address = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
    return true;
}

BSTR* RecordSlot(char* record, int slot)
{
    return reinterpret_cast<BSTR*>(record + size_t(slot) * sizeof(BSTR));
}

void ClearRecord(uint64_t bstrSlots, char* record)
{
    for (uint64_t slots = bstrSlots; slots; slots &= slots - 1) {
        BSTR* field = RecordSlot(record, std::countr_zero(slots));
        SysFreeString(*field);
        *field = nullptr;
    }
}

// A copy of the record whose BSTR fields are copies too; on failure dest holds none.
HRESULT CopyRecord(uint64_t bstrSlots, ULONG size, const char* source, char* dest)
{
    std::memcpy(dest, source, size);
    for (uint64_t slots = bstrSlots; slots; slots &= slots - 1) {
        BSTR* field = RecordSlot(dest, std::countr_zero(slots));
        if (*field && !(*field = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(*field), SysStringByteLen(*field)))) {
            for (uint64_t done = bstrSlots & ~slots; done; done &= done - 1)
                SysFreeString(*RecordSlot(dest, std::countr_zero(done)));
            std::memset(dest, 0, size);
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

void ClearElement(SAFEARRAY* psa, char* element)
{
    if (psa->fFeatures & FADF_RECORD) {
        ClearRecord(psa->record.bstrSlots, element);
    } else if (psa->fFeatures & FADF_BSTR) {
        BSTR* slot = reinterpret_cast<BSTR*>(element);
        SysFreeString(*slot);
        *slot = nullptr;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown** slot = reinterpret_cast<IUnknown**>(element);
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
    } else if (psa->fFeatures & FADF_VARIANT) {
        VariantClear(reinterpret_cast<VARIANT*>(element));
    }
}

// Copies one element into a zeroed (or cleared) destination slot.
HRESULT CopyElement(SAFEARRAY* psa, const char* source, char* dest)
{
    if (psa->fFeatures & FADF_RECORD)
        return CopyRecord(psa->record.bstrSlots, psa->cbElements, source, dest);
    if (psa->fFeatures & FADF_BSTR) {
        const BSTR text = *reinterpret_cast<const BSTR*>(source);
        BSTR copy = nullptr;
        if (text) {
            copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        *reinterpret_cast<BSTR*>(dest) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* object = *reinterpret_cast<IUnknown* const*>(source);
        if (object)
            object->AddRef();
        *reinterpret_cast<IUnknown**>(dest) = object;
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* target = reinterpret_cast<VARIANT*>(dest);
        VariantInit(target);
        return VariantCopy(target, reinterpret_cast<const VARIANT*>(source));
    } else {
        std::memcpy(dest, source, psa->cbElements);
    }
    return S_OK;
}

SAFEARRAY* Allocate(UINT cDims)
{
    const size_t size = sizeof(SAFEARRAY) + (cDims > 1 ? cDims - 1 : 0) * sizeof(SAFEARRAYBOUND);
    void* memory = std::calloc(1, size);
    return memory ? new (memory) SAFEARRAY{} : nullptr;
}
} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    const ULONG size = ElementSize(vt);
    if (size == 0 || cDims == 0 || cDims > 0xFFFF || !rgsabound)
        return nullptr;
    size_t count = 1;
    for (UINT i = 0; i < cDims; ++i) {
        if (rgsabound[i].cElements && count > SIZE_MAX / size / rgsabound[i].cElements)
            return nullptr;
        count *= rgsabound[i].cElements;
    }
    SAFEARRAY* psa = Allocate(cDims);
    if (!psa)
        return nullptr;
    psa->cDims = USHORT(cDims);
    psa->fFeatures = FeaturesFor(vt);
    psa->cbElements = size;
    psa->vt = vt;
    for (UINT i = 0; i < cDims; ++i)
        Bounds(psa)[i] = rgsabound[cDims - 1 - i];
    if (count) {
        psa->pvData = std::calloc(count, size);
        if (!psa->pvData) {
            std::free(psa);
            return nullptr;
        }
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

SAFEARRAY* SafeArrayCreateRecordVector(const RecordDescription& record, LONG lLbound, ULONG cElements)
{
    const int slotsNeeded = 64 - std::countl_zero(record.bstrSlots);
    if (record.size == 0 || size_t(slotsNeeded) * sizeof(BSTR) > record.size
        || (cElements && cElements > SIZE_MAX / record.size))
        return nullptr;
    SAFEARRAY* psa = Allocate(1);
    if (!psa)
        return nullptr;
    psa->cDims = 1;
    psa->fFeatures = FADF_RECORD;
    psa->cbElements = record.size;
    psa->vt = VT_RECORD;
    psa->record = record;
    psa->rgsabound[0] = {cElements, lLbound};
    if (cElements && !(psa->pvData = std::calloc(cElements, record.size))) {
        std::free(psa);
        return nullptr;
    }
    return psa;
}

HRESULT SafeArrayGetRecordDescription(SAFEARRAY* psa, RecordDescription* record)
{
    if (!psa || !record || !(psa->fFeatures & FADF_RECORD))
        return E_INVALIDARG;
    *record = psa->record;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    if (psa->pvData) {
        const size_t count = ElementCount(psa);
        auto* data = static_cast<char*>(psa->pvData);
        for (size_t i = 0; i < count; ++i)
            ClearElement(psa, data + i * psa->cbElements);
        std::free(psa->pvData);
    }
    std::free(psa);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    SAFEARRAY* copy = Allocate(psa->cDims);
    if (!copy)
        return E_OUTOFMEMORY;
    copy->cDims = psa->cDims;
    copy->fFeatures = psa->fFeatures;
    copy->cbElements = psa->cbElements;
    copy->vt = psa->vt;
    copy->record = psa->record;
    for (UINT i = 0; i < psa->cDims; ++i)
        Bounds(copy)[i] = Bounds(psa)[i];
    const size_t count = ElementCount(psa);
    if (count && psa->pvData) {
        copy->pvData = std::calloc(count, psa->cbElements);
        if (!copy->pvData) {
            std::free(copy);
            return E_OUTOFMEMORY;
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t offset = i * psa->cbElements;
            const HRESULT hr = CopyElement(psa, static_cast<char*>(psa->pvData) + offset,
                                           static_cast<char*>(copy->pvData) + offset);
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = Bounds(psa)[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& bound = Bounds(psa)[psa->cDims - nDim];
    *plUbound = LONG(int64_t(bound.lLbound) + int64_t(bound.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    if (psa->fFeatures & FADF_HAVEVARTYPE)
        *pvt = psa->vt;
    else if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else if (psa->fFeatures & FADF_RECORD)
        *pvt = VT_RECORD;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    char* element = nullptr;
    if (!ElementAddress(psa, rgIndices, &element))
        return DISP_E_BADINDEX;
    if (psa->fFeatures & FADF_VARIANT)
        VariantInit(static_cast<VARIANT*>(pv));
    return CopyElement(psa, element, static_cast<char*>(pv));
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    char* element = nullptr;
    if (!ElementAddress(psa, rgIndices, &element))
        return DISP_E_BADINDEX;
    // Copy first, so a failed copy leaves the slot as it was. Records may be larger than
    // any other element.
    std::vector<char> fresh(std::max<size_t>(psa->cbElements, sizeof(VARIANT)));
    const HRESULT hr = CopyElement(psa, static_cast<const char*>(pv), fresh.data());
    if (FAILED(hr))
        return hr;
    ClearElement(psa, element);
    std::memcpy(element, fresh.data(), psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}
