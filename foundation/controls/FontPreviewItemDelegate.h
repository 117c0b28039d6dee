#pragma once
// Hands the drawing and measuring of the font chooser's open list to the chooser itself.
#include <QStyledItemDelegate>

class CFontPreviewCombo;

class FontPreviewItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FontPreviewItemDelegate(CFontPreviewCombo* combo);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CFontPreviewCombo* m_combo;
};
