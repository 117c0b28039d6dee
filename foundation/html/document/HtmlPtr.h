#pragma once
// Holds one reference to a document object and releases it when it goes.
#include "platform/Unknown.h"

#include <utility>

template <class Interface>
class HtmlPtr {
public:
    HtmlPtr() = default;
    ~HtmlPtr() { Reset(); }
    HtmlPtr(const HtmlPtr&) = delete;
    HtmlPtr& operator=(const HtmlPtr&) = delete;
    HtmlPtr(HtmlPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    HtmlPtr& operator=(HtmlPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    // Asks any object for this interface; empty when it has none.
    template <class Other>
    static HtmlPtr Query(Other* object)
    {
        HtmlPtr result;
        if (object)
            object->QueryInterface(Interface::Id, reinterpret_cast<void**>(&result.m_object));
        return result;
    }

    Interface* operator->() const { return m_object; }
    Interface* Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For out-parameters: releases what is held and gives the slot.
    Interface** Out()
    {
        Reset();
        return &m_object;
    }
    void Reset()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->Release();
    }

private:
    Interface* m_object = nullptr;
};
