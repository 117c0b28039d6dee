#pragma once
// The rows of a report list: per row the texts of its columns, an image index and the
// owner's item data. Kept flat for lists of a hundred thousand rows; sorting reorders the
// rows with a stable merge sort that stays sound whatever the comparer answers.
#include "platform/WinTypes.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QList>

#include <functional>
#include <vector>

class ListItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns: the heading and its alignment (Qt::AlignLeft, AlignRight, AlignHCenter).
    int InsertColumn(int column, const QString& heading, Qt::Alignment alignment);
    bool DeleteColumn(int column);
    QString Heading(int column) const;

    // Rows. InsertItem places a row before row (at the end when row is past it) and gives
    // its index, or -1.
    int InsertItem(int row, const QString& text, int image = -1);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, LPARAM data);
    LPARAM GetItemData(int row) const;
    bool SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    // Many rows at the end in one insertion, which views take in one step.
    struct NewRow {
        std::vector<QString> texts; // by column
        int image = -1;
        LPARAM data = 0;
    };
    void AppendRows(std::vector<NewRow>&& rows);
    // One row before row (at the end when row is past it).
    void InsertRow(int row, NewRow&& newRow);
    void SetImages(const std::vector<QPixmap>& images);
    const std::vector<QPixmap>& Images() const { return m_images; }

    // Reorders the rows so that compare(data of a, data of b, sortParam) <= 0 keeps a
    // before b; rows that compare equal keep their order.
    void SortItems(int (*compare)(LPARAM, LPARAM, LPARAM), LPARAM sortParam);
    // The same with a rule on row positions (as they are before the sort).
    void SortRows(const std::function<bool(int, int)>& keepOrder);
    // The order a stable merge sort gives for count positions under less-or-equal.
    static std::vector<int> MergeSortOrder(int count, const std::function<bool(int, int)>& keepOrder);

private:
    // The texts live outside the row, so a row moves as a few words: a message inserted
    // into a long sorted list shifts the rows behind it without copying their texts.
    using RowTexts = QList<QString>;
    struct Row {
        RowTexts texts;
        int image = -1;
        LPARAM data = 0;
    };
    Row MakeRow(NewRow&& newRow) const;

    struct Column {
        QString heading;
        Qt::Alignment alignment;
    };

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    std::vector<QPixmap> m_images;
};
