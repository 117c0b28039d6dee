/*
 * Runs g_mime_init once; concurrent callers wait until it has finished.
 */
#include "modules/mailhelper/GmimeLibrary.h"

#include <gmime/gmime.h>

#include <mutex>

void GmimeLibrary::Init()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}
