#pragma once
// Dates for the calendar tests, as OLE dates of local wall-clock fields.
#include "platform/COleDateTime.h"

#include <string>

#include <cmath>

inline DATE At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return COleDateTime(year, month, day, hour, minute, 0).m_dt;
}

inline std::string Text(DATE date)
{
    return date == 0 ? std::string("none") : COleDateTime(date).Format("%Y-%m-%d %H:%M").toStdString();
}
