#include "platform/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>

std::string UserConfigFolder()
{
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = "/tmp";
    return (config / "Calvoro").string();
}
