#pragma once
// The calendar's calls into the common functions module (its balloon window, creating the
// module's object with the one-time repair, opening addresses) are the program's own
// client, which the plug-in shares.
#include "modules/clients/ComModuleClients.h"
