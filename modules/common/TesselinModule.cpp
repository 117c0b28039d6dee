// The module's class table, registration data and exports.
#include "modules/common/CommonFun.h"

namespace {
// Each row joins a class ID to its factory, names and threading model.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_CommonFun, &CreateComObject<CommonFun>, u"CommonFun Class", u"Tesselin.CommonFun.1",
     u"Tesselin.CommonFun", u"Apartment"},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_ICommonFun, u"ICommonFun"},
};

// Joins both tables with the type library for the exports below.
ComModule g_module(kClasses, kInterfaces, {&LIBID_TESSELINLib, u"1.0", u"Tesselin 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
