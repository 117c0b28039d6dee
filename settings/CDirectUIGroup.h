#pragma once
// One group of the task pane: a caption with a button that collapses and expands it, and
// its links below. It measures and lays out itself and its items when something changed.
#include "platform/WinTypes.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class CDirectUIItem;
class QPainter;
class QPalette;

struct DirectUIMetrics {
    int captionHeight = 0; // a window caption
    int menuHeight = 0;    // a menu line
};

class CDirectUIGroup {
public:
    explicit CDirectUIGroup(const QString& caption);
    ~CDirectUIGroup();
    CDirectUIGroup(const CDirectUIGroup&) = delete;
    CDirectUIGroup& operator=(const CDirectUIGroup&) = delete;

    QString GetCaption() const { return m_caption; }
    void AddItem(CDirectUIItem* item);
    const std::vector<std::unique_ptr<CDirectUIItem>>& Items() const { return m_items; }

    bool IsCollapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    bool IsCaptionHot() const { return (m_flags & FLAG_CAPTION_HOT) != 0; }
    void SetCaptionHot(bool hot);

    // The caption's height plus, when expanded, each item's; measured again only after a
    // change.
    int Measure(const DirectUIMetrics& metrics);
    // Places the group at rect (content coordinates) with its items.
    void Layout(const QRect& rect, const DirectUIMetrics& metrics, const QFont& font);
    void Draw(QPainter& painter, const QList<QPixmap>& images, const QPalette& palette, const QFont& font) const;
    QRect Rect() const { return m_rect; }
    QRect CaptionHitRect() const { return m_captionHitRect; }

private:
    static constexpr int FLAG_CAPTION_HOT = 1;

    QRect ButtonRect() const;

    QString m_caption;
    int m_height = 0;
    int m_flags = 0;
    QRect m_rect;
    QRect m_captionRect;
    QRect m_captionHitRect;
    bool m_collapsed = false;
    bool m_layoutDirty = true;
    std::vector<std::unique_ptr<CDirectUIItem>> m_items;
};
