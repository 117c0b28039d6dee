#pragma once
// The online library's application object, made when the library is loaded: dates in the
// library's windows follow the user's locale.
class COnlineApp {
public:
    COnlineApp();
};
