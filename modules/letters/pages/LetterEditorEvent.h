#pragma once
// WM_LC_EDITOR_CHANGED (0x464): posted to the owner of an editor when the editor's content
// may have changed; wParam is the engine's event id (-605 after a menu command).
#include "platform/WinTypes.h"

#include <QEvent>

class LetterEditorEvent : public QEvent {
public:
    static constexpr UINT WM_LC_EDITOR_CHANGED = 0x464;
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + WM_LC_EDITOR_CHANGED);
    // Event ids of the engine.
    static constexpr LONG DISPID_CLICK = -600;
    static constexpr LONG DISPID_KEYDOWN = -602;
    static constexpr LONG DISPID_KEYPRESS = -603;
    static constexpr LONG DISPID_KEYUP = -604;
    static constexpr LONG DISPID_MOUSEDOWN = -605;
    static constexpr LONG DISPID_MOUSEMOVE = -606;
    static constexpr LONG DISPID_MOUSEUP = -607;

    explicit LetterEditorEvent(LONG wParam)
        : QEvent(kType)
        , m_wParam(wParam)
    {
    }
    LONG WParam() const { return m_wParam; }

private:
    LONG m_wParam;
};
