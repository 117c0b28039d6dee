#include "foundation/controls/ListLayoutValues.h"

#include <cmath>

namespace ListLayoutValues {

QString FormatOrder(const std::vector<int>& order)
{
    QString text;
    for (int column : order)
        text += QString::number(column);
    return text;
}

std::optional<std::vector<int>> ParseOrder(const QString& text, int columnCount)
{
    if (text.isEmpty() || text.size() != columnCount)
        return std::nullopt;
    std::vector<int> order;
    std::vector<bool> seen(size_t(columnCount), false);
    for (QChar digit : text) {
        const int column = digit.digitValue();
        if (column < 0 || column >= columnCount || seen[size_t(column)])
            return std::nullopt;
        seen[size_t(column)] = true;
        order.push_back(column);
    }
    return order;
}

QString FormatWidths(const std::vector<int>& widths)
{
    QString text;
    for (int width : widths)
        text += QString::number(width) + QLatin1Char('|');
    return text;
}

std::vector<int> ParseWidths(const QString& text)
{
    std::vector<int> widths;
    if (text.count(QLatin1Char('|')) > kMaxWidthFields)
        return widths;
    QString field;
    for (QChar character : text) {
        if (character != QLatin1Char('|')) {
            field += character;
            continue;
        }
        bool ok = false;
        const int width = field.toInt(&ok);
        widths.push_back(ok && width >= 0 ? width : -1);
        field.clear();
    }
    return widths;
}

QString FormatSort(bool ascending, int column)
{
    return QString::number(ascending ? 1 : 0) + QString::number(column);
}

SortValue ParseSort(const QString& text)
{
    SortValue value;
    if (text.isEmpty())
        return value;
    bool ok = false;
    value.direction = text.left(1).toInt(&ok);
    if (!ok)
        value.direction = -1;
    value.column = text.mid(1).toInt(&ok);
    if (!ok)
        value.column = -1;
    return value;
}

std::vector<int> ScaleColumnWidths(const std::vector<int>& current, const std::vector<int>& weights,
                                   int fixedColumn, int fixedWidth, int clientWidth)
{
    std::vector<int> widths = current;
    if (clientWidth < 6 || current.empty())
        return widths;
    const std::vector<int>& weight = weights.size() == current.size() ? weights : current;
    double room = clientWidth;
    double sum = 0;
    for (size_t column = 0; column < widths.size(); ++column) {
        if (int(column) == fixedColumn)
            room -= fixedWidth;
        else
            sum += weight[column];
    }
    for (size_t column = 0; column < widths.size(); ++column) {
        if (int(column) == fixedColumn)
            widths[column] = fixedWidth;
        else if (weight[column] != 0 && weight[column] <= 9000)
            widths[column] = sum == 0 ? 0 : int(std::floor(weight[column] / sum * room + 0.5));
    }
    int total = 0;
    for (int width : widths)
        total += width;
    widths.back() += clientWidth - 2 - total;
    return widths;
}

} // namespace ListLayoutValues
