#pragma once
// The object a module hands out for each class it serves; it makes the instances.
#include "platform/Unknown.h"

class IClassFactory : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("00000001-0000-0000-C000-000000000046");

    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

constexpr IID IID_IClassFactory = IClassFactory::Id;
