#pragma once
// What a finished run tells the user about the staged files: the text of the balloon of a
// background run, cut to what the screen has room for, and the HTML page of the wizard.
// Names and what's-new texts come from the network and are escaped in the page.
#include "upgrade/CUpdateData.h"

#include "platform/WinTypes.h"

namespace LiveUpdate::UpdateSummary {

inline constexpr char kFileName[] = "_cv_tmp_##_update_temp_file.html";
inline constexpr char kBalloonLinkPath[] = "/misc/live_update/_reload_page_update.html";

// Line breaks the balloon may hold on a screen whose usable area is this high: 20 below
// 500 pixels, 30 below 650, else 45.
int BalloonLineBudget(int screenHeight);
// Each entry while the budget lasts, then ".." for each further one, then the restart
// line; no line break at the end.
QString BalloonText(const CUpdateDataArray& entries, int screenHeight);
// The page, with the body's background colour (a COLORREF).
QString Html(const CUpdateDataArray& entries, COLORREF background, const QString& site);

} // namespace LiveUpdate::UpdateSummary
