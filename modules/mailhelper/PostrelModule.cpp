// The module's class table, registration data and exports.
#include "modules/mailhelper/EmailHelper.h"

namespace {
// Each row ties a class ID to its creating function and registration names; "Apartment" makes COM
// run an object's calls on the single-threaded apartment it lives in.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_EmailHelper, &CreateComObject<EmailHelper>, u"EmailHelper Class", u"Postrel.EmailHelper.1",
     u"Postrel.EmailHelper", u"Apartment"},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_IEmailHelper, u"IEmailHelper"},
};

ComModule g_module(kClasses, kInterfaces, {&LIBID_POSTRELLib, u"1.0", u"Postrel 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
