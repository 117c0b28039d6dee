// The module's class table, registration data and exports.
#include "modules/spellcheck/SpellCheckEngine.h"

namespace {
// Each row ties a class id to its factory, display name, versioned and plain program ids, and
// threading model.
constexpr ComClassInfo kClasses[] = {
    {&CLSID_SpellCheckEngine, &CreateComObject<SpellCheckEngine>, u"SpellCheckEngine Class",
     u"Orthane.SpellCheckEngine.1", u"Orthane.SpellCheckEngine", u"Apartment"},
};
constexpr ComInterfaceInfo kInterfaces[] = {
    {&IID_ISpellCheckEngine, u"ISpellCheckEngine"},
};

// Built from the two tables above, which must therefore precede it.
ComModule g_module(kClasses, kInterfaces, {&LIBID_ORTHANELib, u"1.0", u"Orthane 1.0 Type Library"});
} // namespace

CALVORO_COM_MODULE_EXPORTS(g_module)
