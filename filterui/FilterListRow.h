#pragma once
// The six cells a list of filters shows for one filter: its text (cut for display), where
// it looks, what it does, whether case counts, how often it was used and when last.
#include "mail/filters/CSpamFilter.h"

#include <QString>

#include <vector>

// Empty while the filter was never used; else "<month> <day>, <year> - <time of day>".
QString FilterLastUseText(const CSpamFilter& filter);
// The text is cut to textLimit characters.
std::vector<QString> FilterRowTexts(const CSpamFilter& filter, int textLimit);
