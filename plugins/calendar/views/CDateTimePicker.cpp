/*
 * Keeps a full date and time in m_value, of which the mode shows and edits one half while the
 * other is carried along. Typing goes through ReadText, which changes the value but leaves the
 * text alone; SetValue and a pick in the pop-up rewrite the text through ShowValue. Both ways end
 * in ReportText, which posts a text to the owner only if it differs from the last one. showPopup
 * does not return until its nested event loop has ended.
 */
#include "plugins/calendar/views/CDateTimePicker.h"

#include "plugins/calendar/views/CCalendarCtrl.h"
#include "plugins/calendar/views/CTimePickCtrl.h"
#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarDateText.h"

#include "platform/Messaging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

namespace {
constexpr int kPopupSide = 180;
} // namespace

CDateTimePicker::CDateTimePicker(QWidget* parent)
    : QComboBox(parent)
    , m_value(COleDateTime::GetCurrentTime())
{
    m_window.SetObject(this);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // textEdited fires for the user's typing but not for setEditText, so ShowValue cannot set off
    // ReadText.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { ReadText(text); });
    // No owner is set yet, so this text is remembered as the last one but not posted.
    ShowValue();
}

void CDateTimePicker::SetNotifyTarget(HWND owner, int controlId)
{
    m_owner = owner;
    m_nControlId = controlId;
}

void CDateTimePicker::SetTimeMode(bool timeMode)
{
    // Only the display changes here. SetValue drops the seconds according to the mode in force,
    // which is why the mode has to come first.
    m_bTimeMode = timeMode;
    ShowValue();
}

void CDateTimePicker::SetValue(const COleDateTime& value)
{
    // An invalid date is ignored: value and text stay, and nothing is reported.
    if (value.GetStatus() != COleDateTime::valid)
        return;
    m_value = value;
    // A time shown without seconds holds none.
    if (m_bTimeMode && !m_bSeconds)
        m_value.SetDateTime(value.GetYear(), value.GetMonth(), value.GetDay(), value.GetHour(), value.GetMinute(), 0);
    ShowValue();
}

void CDateTimePicker::AddSpan(double days)
{
    SetValue(m_value + days);
}

QString CDateTimePicker::ValueText() const
{
    return m_bTimeMode ? CalendarDateText::FormatClockTime(m_value.m_dt, m_bSeconds)
                       : CalendarDateText::FormatDateLocale(m_value.m_dt, "%x");
}

void CDateTimePicker::ShowValue()
{
    const QString text = ValueText();
    setEditText(text);
    // Reported, not read back: a short date form (a two-digit year) need not read back as
    // the date it was made from.
    ReportText(text);
}

void CDateTimePicker::ReadText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_bTimeMode) {
        if (const std::optional<DATE> time = CalendarDateText::ParseClockTime(text)) {
            // The time is a fraction of a day; rounding to whole seconds keeps a tiny
            // floating-point shortfall from losing a second. 14:35:20 gives 52520, which splits
            // into 52520 / 3600 = 14, 875 % 60 = 35 and 52520 % 60 = 20.
            const int seconds = int(std::lround(*time * 86400));
            m_value.SetDateTime(m_value.GetYear(), m_value.GetMonth(), m_value.GetDay(), seconds / 3600,
                                seconds / 60 % 60, m_bSeconds ? seconds % 60 : 0);
        }
    } else if (const std::optional<DATE> date = CalendarDateText::ParseDateLocale(text)) {
        const COleDateTime day(*date);
        m_value.SetDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), m_value.GetHour(), m_value.GetMinute(),
                            m_value.GetSecond());
    }
    ReportText(text);
}

void CDateTimePicker::ReportText(const QString& text)
{
    if (text == m_strLastText)
        return;
    m_strLastText = text;
    // The id sits in the low 16 bits and the code in the high ones, so the id must fit in 16 bits:
    // id 1001 gives 0x000503E9.
    if (m_owner)
        PostMessage(m_owner, WM_COMMAND, WPARAM(uint32_t(m_nControlId) | uint32_t(CBN_EDITCHANGE_CODE) << 16), LPARAM(Handle()));
}

QRect CDateTimePicker::PopupGeometry(QSize popup, const QRect& combo, const QRect& screen)
{
    // Right edges are aligned, then the left is held on the screen. With a combo at y 1000, 24
    // high, and a pop-up of 180 on a screen of 1080, the bottom would be 1204, so the pop-up moves
    // up to 820.
    QRect placed(QPoint(combo.x() + combo.width() - popup.width(), combo.y() + combo.height()), popup);
    if (placed.left() < screen.left())
        placed.moveLeft(screen.left());
    if (placed.y() + placed.height() > screen.y() + screen.height())
        placed.moveTop(combo.y() - placed.height());
    return placed;
}

void CDateTimePicker::showPopup()
{
    if (m_popup)
        return;
    const QRect combo(mapToGlobal(QPoint(0, 0)), size());
    QSize popupSize(kPopupSide, kPopupSide);
    const std::optional<DATE> typed = m_bTimeMode ? CalendarDateText::ParseClockTime(currentText())
                                                  : CalendarDateText::ParseDateLocale(currentText());
    if (m_bTimeMode) {
        m_timeGrid = new CTimePickCtrl(this, true);
        int hour = m_value.GetHour();
        int minute = m_value.GetMinute();
        if (typed) {
            const int seconds = int(std::lround(*typed * 86400));
            hour = seconds / 3600;
            minute = seconds / 60 % 60;
        }
        m_timeGrid->SetTime(hour, minute);
        m_popup = m_timeGrid;
        popupSize = m_timeGrid->IdealSize();
    } else {
        m_calendar = new CCalendarCtrl(0, this);
        m_calendar->SetDropDown(true);
        // Text that reads as a date wins over the stored value; otherwise the value is used, cut
        // down to its whole day.
        m_calendar->SetDate(typed ? *typed : std::floor(m_value.m_dt));
        m_popup = m_calendar;
    }
    const QScreen* where = screen();
    const QRect screenRect = where ? where->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    m_popup->setGeometry(PopupGeometry(popupSize, combo, screenRect));
    // With no last value, the first call only records what the pop-up starts with, so merely
    // opening it leaves m_value alone.
    m_lastPopupValue.reset();
    TakePopupValue();
    m_popup->show();

    // The pop-up's own loop: it ends when the pop-up closes, or when the application is asked
    // to quit, which closes the pop-up and is passed on to the outer loop.
    QEventLoop loop;
    bool closed = false;
    // The loop is the connection's context, so the lambda cannot run after the loop and the local
    // flag it captures are gone.
    connect(m_popup, &QObject::destroyed, &loop, [&] {
        closed = true;
        loop.quit();
    });
    m_popup->installEventFilter(this);
    loop.exec();
    if (!closed) {
        if (m_popup)
            m_popup->close();
        // Queued, so that the quit is handled by the outer loop and not inside this call.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // If the pop-up is already destroyed, its QPointer is null and this call does nothing.
    TakePopupValue();
}

void CDateTimePicker::hidePopup()
{
    if (m_popup)
        m_popup->close();
}

void CDateTimePicker::TakePopupValue()
{
    DATE value = 0;
    if (m_bTimeMode && m_timeGrid) {
        int hour = 0;
        int minute = 0;
        m_timeGrid->GetTime(hour, minute);
        value = (hour * 60 + minute) / 1440.0;
        // Both numbers come from the same formula on whole minutes, so an exact comparison is
        // enough. Only a changed pick is written, and the date half is kept.
        if (m_lastPopupValue && value != *m_lastPopupValue) {
            COleDateTime when = m_value;
            when.SetDateTime(m_value.GetYear(), m_value.GetMonth(), m_value.GetDay(), hour, minute,
                             m_bSeconds ? m_value.GetSecond() : 0);
            SetValue(when);
        }
    } else if (!m_bTimeMode && m_calendar) {
        value = CalendarArithmetic::ToDate(m_calendar->SelectedDate());
        if (m_lastPopupValue && value != *m_lastPopupValue) {
            COleDateTime when = m_value;
            const COleDateTime day(value);
            when.SetDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), m_value.GetHour(), m_value.GetMinute(),
                             m_value.GetSecond());
            SetValue(when);
        }
    } else {
        return;
    }
    m_lastPopupValue = value;
}

bool CDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The pop-up's value is read once it has handled the click.
    if (watched == m_popup && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, [this] { TakePopupValue(); }, Qt::QueuedConnection);
    return QComboBox::eventFilter(watched, event);
}
