#pragma once
// The header of the day and the month view: a title with the names of the two periods before
// and after it to click on (the nearer ones larger and darker) and an arrow at each end.
#include "plugins/calendar/CCalFont.h"

#include <QRect>
#include <QString>

class QPainter;
class QPaintDevice;

class CNavigationHeader {
public:
    // The clickable parts; each steps by the period count of StepOf.
    enum Part { prevArrow, nextArrow, prevName, nextName, twoBefore, twoAfter, none };

    CNavigationHeader();

    // names: two before, one before, one after, two after.
    void Layout(const QPaintDevice& device, const QRect& r, int ux, const QString& title, const QString (&names)[4]);
    // The band, title and (unless printing) the names; the arrows are the view's.
    void PaintTexts(QPainter& painter, bool printing, unsigned deep) const;

    Part PartAt(QPoint point) const;
    QRect PartRect(Part part) const;
    static int StepOf(Part part);
    QRect Band() const { return m_rcBand; }
    QRect Title() const { return m_rcTitle; }

private:
    CCalFont m_fontTitle;
    CCalFont m_fontNear;
    CCalFont m_fontFar;
    QString m_title;
    QString m_names[4];
    QRect m_rcBand;
    QRect m_rcTitle;
    QRect m_rcPrev;
    QRect m_rcNext;
    QRect m_rcNames[4];
};
