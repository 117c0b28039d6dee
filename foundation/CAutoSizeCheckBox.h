#pragma once
// A check box that can show itself unchecked while disabled and give back the user's choice
// when enabled again, so that a dialog stores the choice unchanged; it can also fit its
// width to its caption.
#include "platform/WinTypes.h"

#include <QCheckBox>

class CAutoSizeCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CAutoSizeCheckBox(QWidget* parent = nullptr);
    CAutoSizeCheckBox(const QString& text, QWidget* parent = nullptr);

    void SetKeepCheckWhileDisabled(BOOL keep);
    // Gives nonzero when the box was disabled before the call. setEnabled keeps the state
    // in the same way.
    BOOL EnableWindow(BOOL enable);
    // 1 checked, 0 unchecked; while disabled with keeping on, the remembered state.
    int GetCheck() const;
    void SetCheck(int check);
    // Width of the caption followed by "www" in the box's font; the height stays.
    void FitToText();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool IsDisabledItself() const;
    void FollowEnabledState();

    // -1 keeping off, 0 keeping on with nothing remembered, 1 was checked when disabled.
    int m_remembered = -1;
    // The box's own disabled flag as last seen, to tell its own changes from its parent's.
    bool m_wasDisabled = false;
};
