#pragma once
// The date text of a message row. Type -1 takes the stored choice "Tweak_EMAIL_SHOW_DATE_TYPE";
// 0 keeps the received text (or writes "%a, %d %b %Y %H:%M:%S" when there is none), 1 to 5
// are the long forms. Dates before 1990 or later than a year after now always show as type 0.
// Formats in the user's locale for dates (LC_TIME of the environment) through a locale
// object of its own, never the process-wide one, so any thread may call it.
#include "platform/COleDateTime.h"

#include <QString>

QString FormatMessageDate(const QString& text, const COleDateTime& date, int type);
// The same in the named locale ("C", "de_DE.UTF-8"...); an unknown name falls back to "C".
QString FormatMessageDateInLocale(const QString& text, const COleDateTime& date, int type, const char* localeName);
