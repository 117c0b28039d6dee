#pragma once
// A balloon: a small frameless window with a title, a text and an icon, placed with its
// corner at an anchor point on the screen (as a rule the tray icon), closing itself after
// its time-out (0: stays) or when clicked; a balloon with a link opens it on a click.
#include "foundation/CBalloonThreadInfo.h"

#include <QFont>
#include <QWidget>

class CBalloonWindow : public QWidget {
public:
    // Shows the request at the anchor; the window deletes itself when it closes. The title
    // is bold in the balloon's font unless a title font is given.
    static CBalloonWindow* Launch(const CBalloonThreadInfo& request, const QPoint& anchor,
                                  const QFont* titleFont = nullptr);

    QString Title() const { return m_request.title; }
    QString Content() const { return m_request.content; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CBalloonWindow(const CBalloonThreadInfo& request, const QPoint& anchor, const QFont* titleFont);
    void PlaceAt(const QPoint& anchor);

    CBalloonThreadInfo m_request;
};
