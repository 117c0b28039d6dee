#include "platform/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

std::string UserConfigFolder()
{
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        config = std::filesystem::path(user->pw_dir) / ".config";
    else
        return {}; // a shared folder would let another user plant the store and the key
    return (config / "Calvoro").string();
}
