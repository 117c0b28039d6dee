#pragma once
// The reference counting and interface discovery of an object that a module serves.
// A class derives from ComObject<ITheInterface> and implements the interface's methods;
// the object counts against its module while it lives.
#include "platform/ComModule.h"

#include <atomic>
#include <new>

template <class Interface>
class ComObject : public Interface {
public:
    explicit ComObject(ComModule& module)
        : m_module(module)
    {
        m_module.Lock();
    }
    virtual ~ComObject() { m_module.Unlock(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == Interface::Id) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComModule& Module() { return m_module; }

private:
    ComModule& m_module;
    std::atomic<ULONG> m_refs{1};
};

// The creation function for ComClassInfo: a new T, asked for the wanted interface.
template <class T>
HRESULT CreateComObject(ComModule& module, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    T* instance = new (std::nothrow) T(module);
    if (!instance)
        return E_OUTOFMEMORY;
    const HRESULT hr = instance->QueryInterface(iid, object);
    instance->Release();
    return hr;
}
