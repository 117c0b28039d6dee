#pragma once
// A resizable sheet of tab pages that lives inside another window (the e-mail page's
// account tabs) rather than as a dialog of its own; its size grip stays in the
// bottom-right corner in every window state.
#include "foundation/controls/CResizableSheet.h"

class QSizeGrip;

class CResizableSheetNonModal : public CResizableSheet {
    Q_OBJECT
public:
    CResizableSheetNonModal(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    QSizeGrip* SizeGrip() const { return m_grip; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeGrip* m_grip = nullptr;
};
