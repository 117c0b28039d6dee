#pragma once
// What the pane tests share: the view tests' application, clicks and screenshots, a parent
// that saves as the calendar's main window does, the store read back from its layer files,
// the settable clock, and the context menus driven with the keys as a user does.
#include "plugins/calendar/views/tests/RealViewSupport.h"

#include "plugins/calendar/panes/CRecordListPane.h"
#include "plugins/calendar/panes/ICalendarPaneParent.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CLayerInfo.h"

#include "foundation/controls/CListCtrlExtra.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace PaneTest {
using namespace ViewTest;

// Saves as the main window does: the settings and every layer file after a change of
// records or layers (codes 2 and 15), the settings alone when a pane asks for that.
class SavingParent : public QWidget, public ICalendarPaneParent {
public:
    void OnCalendarNotify(int controlId, int code, HWND) override
    {
        notes.emplace_back(controlId, code);
        if (code == CALN_ITEMS_CHANGED || code == CALN_ITEMS_MODIFIED)
            SaveSettings(FALSE);
    }
    void SaveSettings(BOOL settingsOnly) override
    {
        for (CRecordListPane* list : lists)
            list->SaveListSettings();
        CAlarmEventHolder::Instance().WriteLayerList();
        if (!settingsOnly) {
            ++layerSaves;
            CAlarmEventHolder::Instance().SaveAll();
        }
    }
    int Count(int code) const
    {
        return int(std::count_if(notes.begin(), notes.end(), [code](const auto& note) { return note.second == code; }));
    }

    std::vector<CRecordListPane*> lists;
    std::vector<std::pair<int, int>> notes;
    int layerSaves = 0;
};

// The store forgets everything and loads its layers again from their files.
inline void ReloadStore()
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    QStringList paths;
    for (int i = 0; i < store.GetLayerCount(); ++i)
        paths.append(store.GetLayer(i).m_strFilePath);
    store.Clear();
    for (const QString& path : paths)
        EXPECT_TRUE(store.LoadLayer(path, nullptr)) << path.toStdString();
}

inline CAlarmEvent* FindByTitle(const QString& title)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    for (int i = 0; i < store.GetEventCount(); ++i)
        if (store.GetEvent(i)->m_strTitle == title)
            return store.GetEvent(i);
    return nullptr;
}

// The clock stands at the local time (the tests run in UTC).
inline void SetClock(DATE when)
{
    Clock::SetNow(COleDateTime(when).ToUnixTime() * 1000);
}

inline void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, {});
    QCoreApplication::sendEvent(widget, &press);
}

// A right click in the list's rows at the point (viewport coordinates).
inline void RightClick(QAbstractItemView* list, QPoint point)
{
    QWidget* viewport = list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point), Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point), Qt::RightButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(viewport, &release);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport, &menu);
}

inline QPoint CellCentre(QAbstractItemView* list, int row, int column)
{
    return list->visualRect(list->model()->index(row, column)).center();
}

// Once the next menu is up: look() sees it, then the command is chosen with the keys, through
// its sub-menu when it sits in one (0 closes the menu without a choice).
inline void OnNextMenu(UINT command, std::function<void(QMenu&)> look = {})
{
    QTimer::singleShot(0, [command, look] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        if (look)
            look(*menu);
        if (command == 0) {
            menu->close();
            return;
        }
        for (QAction* action : menu->actions()) {
            QMenu* holder = menu;
            QAction* chosen = nullptr;
            if (action->menu() && FindInMenu(*action->menu(), command)) {
                menu->setActiveAction(action);
                SendKey(menu, Qt::Key_Right);
                holder = action->menu();
                chosen = FindInMenu(*holder, command);
            } else if (!action->menu() && BCMenu::CommandOf(action) == command) {
                chosen = action;
            }
            if (chosen) {
                holder->setActiveAction(chosen);
                SendKey(holder, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no command " << command << " in the menu";
        menu->close();
    });
}

// The window with the open menu drawn over it where it stands.
inline void SaveWithMenu(QWidget* window, QMenu& menu, const QString& name)
{
    QImage image = Render(window);
    QPainter painter(&image);
    painter.drawPixmap(window->mapFromGlobal(menu.pos()), menu.grab());
    painter.end();
    QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
    image.save(QStringLiteral(CALVORO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// The texts of a list column, row by row.
inline QStringList ColumnTexts(const CListCtrlExtra* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts.append(list->GetItemText(row, column));
    return texts;
}

// A case with the store emptied, one layer "A", the saving parent and scripted boxes.
class PaneCase : public testing::Test {
protected:
    void SetUp() override
    {
        Host();
        ResetSettings();
        StoreTest::Reset();
        ASSERT_TRUE(CAlarmEventHolder::Instance().NewLayer(StoreTest::InFolder(QStringLiteral("a.cal")),
                                                           QStringLiteral("A"), TRUE, &m_layer));
        DialogService::SetPresenter(&m_boxes);
        m_parent = std::make_unique<SavingParent>();
        m_parent->resize(700, 500);
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        m_parent.reset();
        CAlarmEventHolder::Instance().Clear();
        Clock::UseSystemTime();
    }
    CAlarmEvent* AddRecord(const QString& title, DATE start, DATE end, bool task = false)
    {
        CAlarmEvent* record = AddItem(m_layer, title, start, end);
        record->m_bTask = task ? TRUE : FALSE;
        return record;
    }

    GUID m_layer{};
    ScriptedDialogPresenter m_boxes;
    std::unique_ptr<SavingParent> m_parent;
};

} // namespace PaneTest
