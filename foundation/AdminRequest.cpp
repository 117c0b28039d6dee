#include "foundation/AdminRequest.h"

#include <unistd.h>

#include <cstdlib>

std::string AdminPipePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    return folder + "/CalvoroSetupPipe";
}
