#pragma once
// The elevated helper's server: one request of 528 bytes per connection, one 32-bit
// result back. It works for the caller in the install folder the helper itself lives in:
// file paths must resolve inside that folder, copy sources must be readable by the caller,
// modules are registered only from its "COM_modules" folder and by a child running as the
// caller, registry trees are deleted only below the product's keys of the install's
// machine store, and only the Upgrade beside the helper is started.
#include "install/admin/AdminCaller.h"

#include <QString>

class CServerPipe;

struct HelperContext {
    AdminCaller caller;
    // The helper's own folder, resolved.
    QString installFolder;
};

// Serves one connection; true when the server should go on (a 4-byte reply went out and
// the command was not the quit request).
bool ServeRequest(CServerPipe& pipe, const HelperContext& context);
// The whole server; returns when serving ends.
void RunPipeServer(const HelperContext& context);

// The registry keys of the machine store that command 6 may delete (and their sub-keys).
bool IsProductMachineKey(const QString& subKey);
