#pragma once
// What the item sheet tests share: a store with a shown layer "Work" and a hidden layer
// "Away", the real sheet installed as the record's editor, message boxes answered from a
// script (and photographed when asked), and the steps a user takes on the pages.
#include "plugins/calendar/dialogs/CEventPropDlg.h"
#include "plugins/calendar/dialogs/CItemPropSheet.h"
#include "plugins/calendar/dialogs/CItemSheetHost.h"
#include "plugins/calendar/dialogs/CReccurencePropDlg.h"
#include "plugins/calendar/dialogs/CTaskPropDlg.h"

#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/controls/CMessageBox.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace ItemSheetTest {
using namespace StoreTest;

// Answers boxes from the script; the next box is also saved as a screenshot when named.
class PhotographingPresenter : public ScriptedDialogPresenter {
public:
    int ShowMessageBox(const MessageBoxRequest& request) override
    {
        if (!nextPhoto.isEmpty()) {
            CMessageBox box;
            const bool question = (request.type & MB_YESNO) == MB_YESNO;
            box.SetMessage(request.text, request.caption,
                           question ? CMessageBox::KIND_QUESTION : CMessageBox::KIND_INFORMATION,
                           question ? CMessageBox::BUTTONS_YESNO : CMessageBox::BUTTONS_OK, QString());
            box.show();
            DialogTest::SaveScreenshot(&box, nextPhoto);
            box.hide();
            nextPhoto.clear();
        }
        return ScriptedDialogPresenter::ShowMessageBox(request);
    }
    QString nextPhoto;
};

// A page's control by its id.
template <class Control>
Control* On(QWidget* page, int id)
{
    auto* control = page->findChild<Control*>(QString::number(id));
    if (!control)
        throw std::runtime_error("no control " + std::to_string(id));
    return control;
}

inline QWidget* Page(QWidget* sheet, int dialogId)
{
    return On<QWidget>(sheet, dialogId);
}

inline CItemPropPage* ItemPage(QWidget* sheet)
{
    return static_cast<CItemPropSheet*>(sheet)->ItemPage();
}

inline void ShowTab(QWidget* sheet, int index)
{
    static_cast<CItemPropSheet*>(sheet)->SetActivePage(index);
}

// The page follows its pickers once its first half second is over.
inline void WaitUntilReady(QWidget* sheet)
{
    EXPECT_TRUE(RunEventsUntil([sheet] { return ItemPage(sheet)->IsReady(); }, 5000));
}

// What a user pastes into a picker's edit; the page then hears of the change.
inline void Paste(QWidget* page, int pickerId, const QString& text)
{
    QLineEdit* edit = On<CDateTimePicker>(page, pickerId)->lineEdit();
    edit->selectAll();
    edit->insert(text);
    QCoreApplication::processEvents();
}

inline QString DateText(DATE date)
{
    return CalendarDateText::FormatDateLocale(date, "%x");
}

inline QString TimeText(DATE time)
{
    return CalendarDateText::FormatClockTime(time, false);
}

inline void Click(QWidget* page, int id)
{
    On<QAbstractButton>(page, id)->click();
}

inline void PressOk(QWidget* sheet)
{
    On<QPushButton>(sheet, IDOK)->click();
}

inline void SetClockTo(DATE local)
{
    Clock::SetNow(COleDateTime(local).ToUnixTime() * 1000);
}

class ItemSheetCase : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        Reset();
        DialogService::SetPresenter(&presenter);
        CAlarmEvent::SetItemEditHost(&sheetHost);
        ASSERT_TRUE(store.NewLayer(InFolder(QStringLiteral("Work.cal")), QStringLiteral("Work"), TRUE, &work));
        ASSERT_TRUE(store.NewLayer(InFolder(QStringLiteral("Away.cal")), QStringLiteral("Away"), FALSE, &away));
    }
    void TearDown() override
    {
        CAlarmEvent::SetItemEditHost(nullptr);
        DialogService::SetPresenter(nullptr);
        store.Clear();
        Clock::UseSystemTime();
    }

    // A saved record of the Work layer, not yet edited.
    CAlarmEvent* NewRecord(const QString& title, DATE start, DATE end, bool task = false)
    {
        CAlarmEvent* record = store.NewEvent(&work);
        record->m_strTitle = title;
        record->m_bTask = task ? TRUE : FALSE;
        record->m_tmStart.m_dt = start;
        record->m_tmEnd.m_dt = end;
        return record;
    }

    // Runs the sheet that run() opens, acting in it as a user once it is up.
    void InSheet(const std::function<BOOL()>& run, const std::function<void(QWidget*)>& act, BOOL expected = TRUE)
    {
        BOOL result = FALSE;
        DialogTest::WhileModal([&] { return (result = run()); }, act);
        EXPECT_EQ(result, expected);
    }

    // The layer files saved and read again; the record of that title from them.
    CAlarmEvent* Reloaded(const QString& title)
    {
        EXPECT_TRUE(store.SaveAll());
        store.Clear();
        EXPECT_TRUE(store.LoadLayer(InFolder(QStringLiteral("Work.cal")), &work));
        EXPECT_TRUE(store.LoadLayer(InFolder(QStringLiteral("Away.cal")), &away));
        for (int i = 0; i < store.GetEventCount(); ++i)
            if (store.GetEvent(i)->m_strTitle == title)
                return store.GetEvent(i);
        ADD_FAILURE() << "no record " << title.toStdString();
        return nullptr;
    }

    // The sheet of an existing record, shown without a modal loop on the given tab.
    std::unique_ptr<CItemPropSheet> OpenSheet(CAlarmEvent& record, int tab)
    {
        ItemSheetTexts texts{QStringLiteral("Edit Event"), QStringLiteral("Event"), QStringLiteral("Recurrence")};
        auto sheet = std::make_unique<CItemPropSheet>(record, texts);
        sheet->show();
        sheet->SetActivePage(tab);
        return sheet;
    }

    LanguageHost host;
    PhotographingPresenter presenter;
    CItemSheetHost sheetHost;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    GUID work{};
    GUID away{};
};

} // namespace ItemSheetTest
