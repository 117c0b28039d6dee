#pragma once
// One link of the task pane: a text with an optional picture and the command that a click
// sends. It draws itself and knows where it can be clicked; the pane tracks which item is
// under the mouse and hands it the mouse events.
#include "platform/WinTypes.h"
#include "settings/ToolbarImages.h"

#include <QCursor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class CWndDirectUI;
class QPainter;
class QPalette;

class CDirectUIItem {
public:
    static constexpr int IMAGE_WIDTH = 20;

    CDirectUIItem(const QString& text, int commandId, int imageIndex = -1);
    virtual ~CDirectUIItem();
    CDirectUIItem(const CDirectUIItem&) = delete;
    CDirectUIItem& operator=(const CDirectUIItem&) = delete;

    virtual QCursor GetCursor() const;
    // The click: sends the item's command to the window of the pane. TRUE when the pane
    // must redraw.
    virtual BOOL OnLButtonUp();
    virtual BOOL OnLButtonDown();
    virtual BOOL OnMouseLeave();
    virtual BOOL OnMouseEnter();
    // TRUE when the state changed.
    virtual BOOL Enable(BOOL enable);
    // The picture of the item's command in the toolbar; the first picture and a command the
    // toolbar lacks give none.
    virtual void ResolveImage(const std::vector<ToolbarButton>& toolbar);
    // An enabled item whose hit rectangle holds the point (content coordinates).
    virtual BOOL HitTest(int x, int y) const;
    // Lays the item out in rect (content coordinates): where its text and picture go and
    // where it can be clicked.
    virtual void Layout(const QRect& rect, const QFont& font);
    virtual void Draw(QPainter& painter, const QList<QPixmap>& images, const QPalette& palette) const;
    // The measured height, or one menu line and an eighth before the first measurement.
    virtual int GetHeight(int menuHeight);
    virtual QString GetText() const;
    virtual void SetText(const QString& text);

    int CommandId() const { return m_commandId; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }
    bool IsHot() const { return (m_state & STATE_HOT) != 0; }
    bool IsDisabled() const { return (m_state & STATE_DISABLED) != 0; }
    QRect HitRect() const { return m_hitRect; }
    void SetOwner(CWndDirectUI* owner) { m_owner = owner; }

private:
    static constexpr int STATE_HOT = 1;
    static constexpr int STATE_DISABLED = 4;

    QString m_text;
    int m_commandId = 0;
    int m_imageIndex = -1;
    int m_state = 0;
    QRect m_rect;
    QRect m_textRect;
    QRect m_hitRect;
    int m_height = -1;
    QPointer<CWndDirectUI> m_owner;
};
