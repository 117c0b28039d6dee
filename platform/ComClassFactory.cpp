/*
 * Creates instances of one class through the create function in its ComClassInfo, and passes
 * LockServer on to the lock count of the module.
 */
#include "platform/ComClassFactory.h"

ComClassFactory::ComClassFactory(ComModule& module, const ComClassInfo& info)
    : ComObject<IClassFactory>(module)
    , m_info(info)
{
}

HRESULT ComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Aggregation is refused, with the caller's pointer already set to null.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_info.create(Module(), iid, object);
}

HRESULT ComClassFactory::LockServer(BOOL lock)
{
    if (lock)
        Module().Lock();
    else
        Module().Unlock();
    return S_OK;
}
