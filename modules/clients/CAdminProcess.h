#pragma once
// The elevated helper "CalvoroAdmin" of the installation folder.
#include "modules/clients/CNamedPipeServer.h"

class CAdminProcess : public CNamedPipeServer {
public:
    // The helper is the installation folder (main-key value "PATH") and "/CalvoroAdmin".
    CAdminProcess();

    // Asks the helper to register a module file. FALSE, with nothing sent, when the path
    // does not fit the request's 259 bytes in the system code page; TRUE when the helper
    // answers 0.
    BOOL RegisterComDll(const QString& dllPath);
};
