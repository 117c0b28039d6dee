/*
 * Turns a module id into a live object: the id indexes a table giving class id and file name, and
 * creation, one repair with a second try, and the report to the user follow in that order.
 */
#include "foundation/ComModuleCreation.h"

#include "foundation/RegistryAccess.h"
#include "platform/ComRuntime.h"

#include <atomic>
#include <iterator>

namespace {
struct ModuleEntry {
    CLSID clsid;
    const char16_t* file;
};

// The rows stand in the order of ComModuleId, since the enum value is the index; MailAddressBook
// is 2 and gets the third row. A new module needs its row at the same place.
constexpr ModuleEntry kModules[] = {
    {MakeGuid("205FFA98-896A-4575-AC20-5B074A538619"), u"Tesselin.dll"},
    {MakeGuid("993C1083-B954-11D7-B751-00304F20BD3B"), u"Corvane.dll"},
    {MakeGuid("50D7F4F0-8DBC-4E4A-A3B7-1719A48DAC7D"), u"Missivar.dll"},
    {MakeGuid("4E68186E-CED3-4BD7-BC1C-9266C695E83D"), u"Orthane.dll"},
    {MakeGuid("9699015B-5B75-4F6C-807B-CF050B064B00"), u"Folioset.dll"},
};

// Set once the user was told about a module; never reset. The library is shared, so the
// program and the modules it loads tell the user once between them.
std::atomic<int> g_problemReported[std::size(kModules)];

const ModuleEntry& Entry(ComModuleId module)
{
    return kModules[size_t(module)];
}

HRESULT Create(ComModuleId module, REFIID iid, void** out)
{
    return CoCreateInstance(Entry(module).clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}
} // namespace

QString ComModulePath(ComModuleId module)
{
    QString folder;
    ReadRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return folder + u"/COM_modules/"_qs + QString::fromUtf16(Entry(module).file);
}

BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out, IComModuleRepair& repair)
{
    CoInitialize(nullptr);
    if (SUCCEEDED(Create(module, iid, out)))
        return TRUE;
    repair.Repair(ComModulePath(module));
    if (SUCCEEDED(Create(module, iid, out)))
        return TRUE;
    // exchange returns the old value, so when two threads fail on the same module together, just
    // one of them sees 0 and reports.
    if (!g_problemReported[size_t(module)].exchange(1))
        repair.ReportProblem();
    return FALSE;
}
