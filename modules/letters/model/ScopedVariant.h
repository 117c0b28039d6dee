/*
 * Holds one VARIANT and releases its content on destruction, on refilling and before it is handed
 * out for writing. Get() lends the value without giving up ownership, so whoever receives it must
 * not clear it.
 */
#pragma once
// A VARIANT cleared when it goes, for values a document hands out or takes in.
#include "foundation/html/document/HtmlBstr.h"

#include <QString>

class ScopedVariant {
public:
    // VariantClear reads vt, so the value needs a defined type from the start.
    ScopedVariant() { VariantInit(&m_value); }
    ~ScopedVariant() { VariantClear(&m_value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    static void MakeText(ScopedVariant& variant, const QString& text)
    {
        VariantClear(&variant.m_value);
        variant.m_value.vt = VT_BSTR;
        variant.m_value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
    }
    static void MakeNumber(ScopedVariant& variant, LONG number)
    {
        VariantClear(&variant.m_value);
        variant.m_value.vt = VT_I4;
        variant.m_value.lVal = number;
    }

    VARIANT& Get() { return m_value; }
    VARIANT* Out()
    {
        // The callee overwrites the value without freeing it; a string left in it would leak.
        VariantClear(&m_value);
        return &m_value;
    }
    bool IsText() const { return m_value.vt == VT_BSTR; }
    bool IsNumber() const { return m_value.vt == VT_I4 || m_value.vt == VT_I2 || m_value.vt == VT_INT || m_value.vt == VT_UI4; }
    QString Text() const { return VariantText(m_value); }

private:
    VARIANT m_value;
};
