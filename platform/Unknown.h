#pragma once
// The base of every module interface: interface discovery and reference counting.
// An interface is an abstract class with a static constexpr GUID member `Id`.
#include "platform/Guid.h"
#include "platform/HResult.h"

class IUnknown {
public:
    static constexpr GUID Id = MakeGuid("00000000-0000-0000-C000-000000000046");

    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

constexpr IID IID_IUnknown = IUnknown::Id;
