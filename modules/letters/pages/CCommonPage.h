#pragma once
// The "Common" page: the body's margins, a subject the template imposes on the mail and
// the template's friendly name, written into the preview while the user types.
#include "modules/letters/model/CommonTemplate.h"
#include "modules/letters/pagebase/CLetterCreatorPage.h"

class CAutoSizeCheckBox;
class QLineEdit;
class QSpinBox;

class CCommonPage : public CLetterCreatorPage {
    Q_OBJECT
public:
    explicit CCommonPage(CommonTemplate& common, QWidget* parent = nullptr);

    CommonTemplate& Common() { return m_common; }
    // Moves the three margin edits into the settings; a value outside 0..500 shows the
    // range message, keeps the setting and gives FALSE.
    BOOL UpdateMargins();
    void RefreshControls() override;

    QLineEdit* MarginEdit(int index) const { return m_margins[index]; }

private:
    void OnMarginEdited(int index);
    void OnSubjectFlag();

    CommonTemplate& m_common;
    QLineEdit* m_margins[3] = {}; // top, left, right
    QSpinBox* m_spins[3] = {};
    CAutoSizeCheckBox* m_subjectFlag = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_friendlyName = nullptr;
    bool m_initialised = false;
    bool m_refreshing = false;
};
