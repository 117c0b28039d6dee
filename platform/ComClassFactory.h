#pragma once
// The class factory a module hands out for one of its classes.
#include "platform/ComObject.h"

class ComClassFactory final : public ComObject<IClassFactory> {
public:
    ComClassFactory(ComModule& module, const ComClassInfo& info);

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    const ComClassInfo& m_info;
};
