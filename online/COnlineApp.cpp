/*
 * Takes the locale for dates from the user's environment at construction.
 */
#include "online/COnlineApp.h"

#include <clocale>

COnlineApp::COnlineApp()
{
    std::setlocale(LC_TIME, "");
}
