#pragma once
// The nine optional columns of the message lists ("EmailCol_1".."EmailCol_9" under the main
// key, decimal text, non-zero = shown), their menus and default widths.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class CListCtrlExtra;

constexpr int EMAIL_COLUMN_COUNT = 9;
constexpr int EMAIL_COLUMNS_RESET = 9;
// The width of the state-image column in the default width arrays.
constexpr int EMAIL_STATE_COLUMN_WIDTH = 22;

// The column's title in the active language (index 0..8).
QString EmailColumnTitle(int index);
int EmailColumnDefaultWidth(int index);
bool IsEmailColumnShown(int index);
// 0..8 switch that column; 9 returns all nine to their defaults; anything else only beeps.
void ToggleEmailColumn(int index);
// The nine titles as commands firstId..firstId+8, checked when shown, then "Default settings"
// as firstId+9. The caller owns the menu.
QMenu* BuildEmailColumnsMenu(QWidget* parent, int firstId);
// The command id of a menu action from BuildEmailColumnsMenu (-1 for none).
int EmailColumnsMenuId(const QAction* action);
// "Set default size of columns" and "Auto set size of columns on this list control" at
// the given point; the auto-size value (default 1) is named by the caller. When switched,
// notify (may be empty) runs; switching off saves the list's layout.
void ShowColumnSizeMenu(CListCtrlExtra* list, const QString& autoSizeValue, const std::function<void()>& notify,
                        const QPoint& at);
// The two commands of that menu, for callers that run it themselves and for tests.
void ResetColumnSizes(CListCtrlExtra* list);
void ToggleAutoSize(CListCtrlExtra* list, const QString& autoSizeValue, const std::function<void()>& notify);
bool IsAutoSizeOn(const QString& autoSizeValue);

std::vector<int> BuildDefaultEmailColumnWidths(bool sentFolder, bool draftsFolder);
void ApplyDefaultEmailColumnWidths(CListCtrlExtra* list, bool sentFolder, bool draftsFolder);
