#pragma once
// GMime needs one initialisation per process before its first use, from any thread. The
// module stays loaded for the life of the process, so it is never shut down.
class GmimeLibrary {
public:
    static void Init();
};
