#pragma once
// A BSTR owned for the length of a call: either one handed out by a document (Out) or one
// made from a QString to pass in.
#include "foundation/html/document/HtmlBstr.h"

#include <QString>

#include <utility>

class ScopedBstr {
public:
    ScopedBstr() = default;
    explicit ScopedBstr(const QString& text)
        : m_text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size())))
    {
    }
    ~ScopedBstr() { SysFreeString(m_text); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;

    BSTR Get() const { return m_text; }
    BSTR* Out()
    {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }
    bool IsNull() const { return m_text == nullptr; }
    QString Text() const { return FromBstr(m_text); }

private:
    BSTR m_text = nullptr;
};
