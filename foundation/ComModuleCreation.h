#pragma once
// Creating an object of one of the suite's in-process modules (the "COM_modules" folder of
// the installation): CoInitialize (the caller calls CoUninitialize after releasing the
// object), create; when that fails, repair the module's registration once and create
// again; when that fails too, tell the user once per module and process. The program and
// the modules that use other modules share this sequence; they differ only in how they
// repair and how they tell, which the caller gives.
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>

enum class ComModuleId {
    CommonFun,        // "Tesselin.dll"
    EmailHelper,      // "Corvane.dll"
    MailAddressBook,  // "Missivar.dll"
    SpellCheckEngine, // "Orthane.dll"
    TemplateDesigner, // "Folioset.dll"
};

class IComModuleRepair {
public:
    virtual ~IComModuleRepair() = default;
    // Registers the module file again; TRUE when that worked.
    virtual BOOL Repair(const QString& dllPath) = 0;
    // Tells the user that the module cannot be used; asked once per module and process.
    virtual void ReportProblem() = 0;
};

// The module file: the installation folder (main-key value "PATH"), "COM_modules", the
// file name.
QString ComModulePath(ComModuleId module);

// TRUE with the interface in *out; FALSE after the failure sequence.
BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out, IComModuleRepair& repair);
