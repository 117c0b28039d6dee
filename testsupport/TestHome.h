#pragma once
#include <string>

// A private HOME with its own XDG folders for one test program, so no test touches a
// real user's registry store, data folder or runtime sockets.
class TestHome {
public:
    // Creates the folders and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
    // XDG_CACHE_HOME and XDG_RUNTIME_DIR at them. A child process started by the
    // test inherits them.
    static void Enter();
    static const std::string& Root();
    // Removes the folder tree made by Enter.
    static void Leave();
};
