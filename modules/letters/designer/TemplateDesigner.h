#pragma once
// The one class of the letter composer module; it keeps nothing between calls.
#include "modules/letters/designer/ITemplateDesigner.h"
#include "platform/ComObject.h"

#include <QString>

class TemplateDesigner final : public ComObject<ITemplateDesigner> {
public:
    explicit TemplateDesigner(ComModule& module);

    HRESULT EditTemplate(IUnknown* a_pUnknown, BSTR a_bstrTempPath, LONG a_lHwndParent) override;
    HRESULT get_Version(LONG* pVal) override;

    // The working folder a call without one makes: "_cv_tmp_##_LetterCreator_<ticks>" in
    // the temporary-files folder, with a further number when that name is taken. Empty
    // when no folder could be made.
    static QString MakeWorkingFolder(QString& attempted);
};
