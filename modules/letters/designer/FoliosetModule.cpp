// The module's class table, registration data and exports.
#include "modules/letters/designer/TemplateDesigner.h"

namespace {
// The row joins the class id to its creator function, its names in the registry and its threading
// model; the versioned program id comes before the version-free one.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_TemplateDesigner, &CreateComObject<TemplateDesigner>, u"TemplateDesigner Class",
     u"Folioset.TemplateDesigner.1", u"Folioset.TemplateDesigner", u"Apartment"},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_ITemplateDesigner, u"ITemplateDesigner"},
};

ComModule g_module(kClasses, kInterfaces, {&LIBID_FOLIOSETLib, u"1.0", u"Folioset 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
