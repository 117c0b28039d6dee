#pragma once
// The per-user configuration folder of the suite: $XDG_CONFIG_HOME/Calvoro, else
// ~/.config/Calvoro ($HOME, else the home folder of the user's account). Empty when the
// user has no home folder. The registry store and the data-protection key live there.
#include <string>

std::string UserConfigFolder();
