#pragma once
// The stored forms of a list's layout and the column sizing rule, apart from any widget:
// the column order "02134" (one digit per display position), the widths "120|80|200|",
// the sort "%d%d" (direction, then column) and the proportional widths.
#include <QString>

#include <optional>
#include <vector>

namespace ListLayoutValues {
constexpr int kMaxWidthFields = 50;

QString FormatOrder(const std::vector<int>& order);
// The order only when the text has one digit per column and names every column once.
std::optional<std::vector<int>> ParseOrder(const QString& text, int columnCount);
QString FormatWidths(const std::vector<int>& widths);
// One field per "|"; an empty field leaves that column (-1). More than 50 separators
// count as an empty value.
std::vector<int> ParseWidths(const QString& text);
QString FormatSort(bool ascending, int column);
struct SortValue {
    int direction = -1;
    int column = -1;
};
// Empty text: nothing stored (direction and column -1).
SortValue ParseSort(const QString& text);

// The widths that make the columns fill clientWidth - 2 in proportion to the weights (or
// the current widths when there are none). The fixed column (-1 none) keeps fixedWidth;
// a weight of 0 or above 9000 keeps that column's width; the last column takes the rest.
std::vector<int> ScaleColumnWidths(const std::vector<int>& current, const std::vector<int>& weights,
                                   int fixedColumn, int fixedWidth, int clientWidth);
} // namespace ListLayoutValues
