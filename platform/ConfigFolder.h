#pragma once
// The per-user configuration folder of the suite: $XDG_CONFIG_HOME/Calvoro, else
// ~/.config/Calvoro. The registry store and the data-protection key live there.
#include <string>

std::string UserConfigFolder();
