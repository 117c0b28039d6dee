// The module's class table, registration data and exports.
#include "modules/addressbook/MailAddressBook.h"

namespace {
// Each row gives the class id, the factory, the readable name, then the program id with and
// without version. A further class of the module needs its own row.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_MailAddressBook, &CreateComObject<MailAddressBook>, u"MailAddressBook Class",
     u"Missivar.MailAddressBook.1", u"Missivar.MailAddressBook", nullptr},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_IMailAddressBook, u"IMailAddressBook"},
};

ComModule g_module(kClasses, kInterfaces, {&LIBID_MISSIVARLib, u"1.0", u"Missivar 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
