/*
 * Puts a table-driven row of command buttons above the calendar's main window and carries messages
 * between them. A click, or a WM_COMMAND sent to the page's handle, goes through RunCommand to the
 * active view; in the other direction WM_ACTIVE_VIEW_CHANGED latches the button of the view now
 * shown. CreateMainWindow has to follow construction, and until then commands are dropped. The
 * page also refuses to become visible before AllowShowing.
 */
#include "plugins/calendar/plugin/CPluginDialog.h"

#include "plugins/calendar/plugin/CComplexCalendar.h"

#include "plugins/calendar/views/CCalendarWnd.h"

#include "foundation/HostLanguageText.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>

namespace {
constexpr int kMargin = 4;
} // namespace

// The last two numbers of a row are the button's left and right edges in percent of the page
// width: 5 for each editing command, 10 for each view, with 60 to 100 left empty. On a page 740
// wide, "Day view" (20 to 30) spans 148 to 222. Rows must run from left to right, as
// LayoutControls walks them in order, and a row's index is also its button's index in m_buttons.
const std::array<CPluginDialog::CommandButton, 8> CPluginDialog::s_buttons{{
    {idNewEvent, "$1937 New Event", 269, 13, 16, 0, 5},
    {idNewTask, "$1938 New Task", 269, 13, 16, 5, 10},
    {idEdit, "$1939 Edit", 270, 17, 16, 10, 15},
    {idDelete, "$1940 Delete", 8007, 16, 16, 15, 20},
    {idDayView, "$1942 Day view", 203, 19, 18, 20, 30},
    {idWeekView, "$1943 Week view", 502, 19, 18, 30, 40},
    {idMultiWeekView, "$1944 Multi-Week view", 503, 19, 18, 40, 50},
    {idMonthView, "$1945 Month view", 504, 19, 18, 50, 60},
}};

CPluginDialog::CPluginDialog()
{
    m_window.SetObject(this);
    setObjectName(QStringLiteral("8000"));
    setProperty("hwnd", uint(Handle()));
    for (size_t k = 0; k < s_buttons.size(); ++k) {
        const CommandButton& command = s_buttons[k];
        auto* button = new CTrackLookButton(QString::fromLatin1(command.text), this);
        button->setObjectName(QString::number(command.id));
        button->SetIconImage(QImage(QStringLiteral(":/Calendar.dll/ICON/%1").arg(command.icon)), command.width, command.height);
        button->SetAlign(2);
        connect(button, &QPushButton::clicked, this, [this, id = command.id] { RunCommand(id); });
        m_buttons[k] = button;
    }
    m_separator = new QFrame(this);
    m_separator->setObjectName(QString::number(idSeparator));
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_placeholder = new QGroupBox(QStringLiteral("Peace holder for calendar"), this);
    m_placeholder->setObjectName(QString::number(idPlaceholder));
    m_placeholder->hide();
    // Must precede LayoutControls, which measures the captions through sizeHint(): the widths have
    // to fit the translated texts.
    HostLanguageText::TranslateWindow(this);
    resize(740, 420);
    LayoutControls();
}

CPluginDialog::~CPluginDialog()
{
    // Deleted here and not left to the QWidget destructor, which would run after this page's own
    // members, m_window among them, are gone.
    delete m_mainWindow;
}

void CPluginDialog::CreateMainWindow()
{
    m_mainWindow = new CComplexCalendar(Handle(), this);
    // A hidden page has not had its resize event yet: the placeholder is placed already.
    m_mainWindow->setGeometry(m_placeholder->geometry());
}

CTrackLookButton* CPluginDialog::Button(int id) const
{
    for (size_t k = 0; k < s_buttons.size(); ++k)
        if (s_buttons[k].id == id)
            return m_buttons[k];
    return nullptr;
}

// A refused call is dropped, not remembered, so the page has to be shown again after AllowShowing.
// Hiding is always let through.
void CPluginDialog::setVisible(bool visible)
{
    // The host may show its pages' children before it has placed this one.
    if (visible && !m_bShowAllowed)
        return;
    QWidget::setVisible(visible);
}

void CPluginDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CPluginDialog::LayoutControls()
{
    // Each button keeps its share of the width but never gets less than its caption needs;
    // on a narrow page the empty right part of the row gives way first.
    const int width = this->width();
    int left = 0;
    for (size_t k = 0; k < s_buttons.size(); ++k) {
        const CommandButton& command = s_buttons[k];
        // A button widened by its caption pushes the next ones right. On a page 300 wide the first
        // share is 15; if the caption needs 80, the second button starts at 80 instead of 15.
        left = std::max(left, width * command.left / 100);
        // The share is the difference of two truncated edges, so rounding does not add up along
        // the row. At width 30 the first four shares are 1, 2, 1 and 2, together the full 20
        // percent; truncating 5 percent each time would give 4.
        const int share = width * command.right / 100 - width * command.left / 100;
        // The 2 added here are the pixels that the next line takes off again as a gap, so the
        // caption still gets its full width.
        const int buttonWidth = std::max(share, m_buttons[k]->sizeHint().width() + 2);
        m_buttons[k]->setGeometry(left + 1, kMargin, buttonWidth - 2, BUTTON_ROW_HEIGHT - kMargin);
        // The line stands at the end of Delete or at 20 percent, whichever is further right, so a
        // widened button does not cover it.
        if (command.id == idDelete)
            m_separator->setGeometry(std::max(left + buttonWidth, width * 20 / 100) - 1, kMargin, 2, BUTTON_ROW_HEIGHT - kMargin);
        left += buttonWidth;
    }
    // The height stops at 0 when the page is lower than the button row and its margin, 48 pixels
    // in all.
    m_placeholder->setGeometry(0, BUTTON_ROW_HEIGHT + kMargin, width, std::max(0, height() - BUTTON_ROW_HEIGHT - kMargin));
    // The constructor and early resize events come here before CreateMainWindow has run.
    if (m_mainWindow != nullptr)
        m_mainWindow->setGeometry(m_placeholder->geometry());
}

void CPluginDialog::keyPressEvent(QKeyEvent* event)
{
    // Returning without calling the base class leaves the key event accepted, so it does not
    // travel on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QApplication::beep();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPluginDialog::RunCommand(int id)
{
    // Looked up for each command, because the active view can change between two clicks.
    CCalendarWnd* view = m_mainWindow != nullptr ? m_mainWindow->ActiveView() : nullptr;
    if (view == nullptr)
        return;
    switch (id) {
    case idNewEvent: view->NewEventAt(std::nullopt); break;
    case idNewTask: view->NewTaskAt(std::nullopt); break;
    case idEdit: view->EditSelection(); break;
    case idDelete: view->DeleteSelection(); break;
    // Switching does not latch the button here; that waits for WM_ACTIVE_VIEW_CHANGED, so a switch
    // made elsewhere is shown the same way.
    case idDayView: view->RunCommand(ID_CAL_SWITCH_DAY, nullptr, std::nullopt); break;
    case idWeekView: view->RunCommand(ID_CAL_SWITCH_WEEK, nullptr, std::nullopt); break;
    case idMultiWeekView: view->RunCommand(ID_CAL_SWITCH_MULTIWEEK, nullptr, std::nullopt); break;
    case idMonthView: view->RunCommand(ID_CAL_SWITCH_MONTH, nullptr, std::nullopt); break;
    default: break;
    }
}

void CPluginDialog::OnActiveViewChanged(int viewCode)
{
    const std::array<std::pair<int, int>, 4> buttons{{
        {CAL_VIEW_MONTH, idMonthView},
        {CAL_VIEW_MULTIWEEK, idMultiWeekView},
        {CAL_VIEW_WEEK, idWeekView},
        {CAL_VIEW_DAY, idDayView},
    }};
    // All four ids are in s_buttons, so Button() cannot return nullptr here. Buttons that do not
    // match are released, and an unknown code leaves none latched.
    for (const auto& [code, id] : buttons)
        Button(id)->SetLatched(code == viewCode ? TRUE : FALSE);
}

// The low 16 bits of WM_COMMAND's wParam hold the control id and the high ones a notification
// code: 0x00011F43 gives 0x1F43, which is 8003, idNewEvent.
LRESULT CPluginDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CComplexCalendar::WM_ACTIVE_VIEW_CHANGED)
        OnActiveViewChanged(int(lParam));
    else if (message == WM_COMMAND)
        RunCommand(int(wParam & 0xFFFF));
    return 0;
}
