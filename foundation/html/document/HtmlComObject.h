#pragma once
// Reference counting and interface discovery for the document's objects, which implement
// several interfaces at once. Objects start with one reference, which the creator owns.
#include "platform/Unknown.h"

#include <atomic>

template <class First, class... Rest>
class HtmlComObject : public First, public Rest... {
public:
    HtmlComObject() = default;
    virtual ~HtmlComObject() = default;
    HtmlComObject(const HtmlComObject&) = delete;
    HtmlComObject& operator=(const HtmlComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown)
            *object = static_cast<First*>(this);
        else
            Find<First, Rest...>(iid, object);
        if (!*object || !Answers(iid)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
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
    // Lets an object decline an interface that its kind does not have.
    virtual bool Answers(REFIID) const { return true; }

private:
    template <class Interface, class... More>
    void Find(REFIID iid, void** object)
    {
        if (iid == Interface::Id)
            *object = static_cast<Interface*>(this);
        else if constexpr (sizeof...(More) > 0)
            Find<More...>(iid, object);
    }

    std::atomic<ULONG> m_refs{1};
};
