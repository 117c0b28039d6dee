/*
 * Holds the one shared run object, made on first use; Begin leaves its background settings alone.
 */
#include "upgrade/DownloadRun.h"

namespace LiveUpdate {

DownloadRun& DownloadRun::Current()
{
    static DownloadRun run;
    return run;
}

void DownloadRun::Begin(double totalBytes)
{
    abort = false;
    received = 0;
    total = totalBytes;
}

} // namespace LiveUpdate
