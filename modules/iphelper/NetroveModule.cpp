// The module's class table, registration data and exports.
#include "modules/iphelper/IpHelper.h"

namespace {
// Each row holds the class id, the function that creates the object, the class's display name, the
// versioned and the version-free program id, and the threading model.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_IpHelper, &CreateComObject<IpHelper>, u"IpHelper Class", u"Netrove.IpHelper.1", u"Netrove.IpHelper",
     u"Apartment"},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_IIpHelper, u"IIpHelper"},
};

ComModule g_module(kClasses, kInterfaces, {&LIBID_NETROVELib, u"1.0", u"Netrove 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
