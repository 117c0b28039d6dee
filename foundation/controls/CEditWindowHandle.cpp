/*
 * Gives a line edit a window handle that answers text messages. OnMessage is the receiving side,
 * working on the line edit, and the static GetText and SetText are the sending side, which first
 * make sure that the window belongs to this process.
 */
#include "foundation/controls/CEditWindowHandle.h"

#include "platform/Messaging.h"

#include <QLineEdit>

#include <algorithm>
#include <vector>

CEditWindowHandle::CEditWindowHandle(QLineEdit* edit)
    : m_edit(edit)
{
    m_window.SetObject(edit);
}

LRESULT CEditWindowHandle::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The QPointer becomes null when the line edit is destroyed, so a handle that outlives it
    // answers 0.
    if (!m_edit)
        return 0;
    switch (message) {
    case WM_GETTEXTLENGTH:
        return LRESULT(m_edit->text().size());
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        const QString text = m_edit->text();
        // One place is kept for the NUL: a buffer of 5 and the text "address" give "addr" and the
        // result 4.
        const size_t copied = std::min<size_t>(size_t(text.size()), size_t(wParam) - 1);
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        std::copy_n(reinterpret_cast<const WCHAR*>(text.utf16()), copied, buffer);
        buffer[copied] = 0;
        return LRESULT(copied);
    }
    case WM_SETTEXT:
        m_edit->setText(lParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)) : QString());
        return TRUE;
    default:
        return 0;
    }
}

bool CEditWindowHandle::GetText(HWND window, QString& text)
{
    if (!IsWindowOfThisProcess(window))
        return false;
    const auto length = size_t(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
    std::vector<WCHAR> buffer(length + 1, 0);
    const auto copied = size_t(SendMessage(window, WM_GETTEXT, WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data())));
    // The window's own count is not relied on beyond the length the buffer was made for, so the
    // read stays inside it.
    text = QString::fromUtf16(buffer.data(), qsizetype(std::min(copied, length)));
    return true;
}

bool CEditWindowHandle::SetText(HWND window, const QString& text)
{
    if (!IsWindowOfThisProcess(window))
        return false;
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.utf16()));
    return true;
}
