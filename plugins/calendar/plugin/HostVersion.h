#pragma once
// The version of the main program that the calendar needs: the main key's "CURRENT_VERSION"
// text read as a number with a point for decimals, whatever the process's locale says.
#include <QString>

constexpr double kRequiredHostVersion = 4.9;

// The leading number of the text; 0 when it starts with none.
double ParseHostVersion(const QString& text);
// The main key's "CURRENT_VERSION"; 0 when it is missing or no number.
double ReadHostVersion();
bool IsHostVersionSupported();
