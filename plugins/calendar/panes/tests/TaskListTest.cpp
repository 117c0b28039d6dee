// The task list used as a person uses it on the settable clock: row colours around a due
// time, the "Done" cell clicked with completed tasks hidden, progress and priority set from
// the context menu, and every change read back from the layer file.
#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "plugins/calendar/panes/CTaskListCtrl.h"

#include <QCheckBox>
#include <QPrinter>

namespace {
using namespace PaneTest;

// Runs a CTaskListCtrl on a clock set by each test and checks its colours, sorting, clicks,
// context menus and printout. Tasks are added to layer "A" first, then MakeList creates the list
// and loads its settings. The list is also entered in the parent's raw pointer list, so that its
// settings are written with each save; a test that deletes the list must clear that entry. Changes
// made by the user reach the layer files through the parent, and after ReloadStore records are
// looked up again by title.
class TaskList : public PaneCase {
protected:
    // The parent owns the list. It is registered before anything can trigger a save, and the
    // settings are loaded last, when size and parent are in place.
    CTaskListCtrl* MakeList()
    {
        auto* list = new CTaskListCtrl(107, m_parent.get());
        list->setGeometry(0, 0, 680, 300);
        m_parent->lists.push_back(list);
        m_parent->show();
        list->LoadListSettings();
        return list;
    }
    CAlarmEvent* AddTask(const QString& title, DATE start, DATE due)
    {
        // The due time is stored as the record's end; the last argument marks it as a task.
        return AddRecord(title, start, due, true);
    }
};

TEST_F(TaskList, ColoursFollowTheDueTimeAndCompletion)
{
    CAlarmEvent* due = AddTask(QStringLiteral("Due"), At(2027, 5, 4, 9), At(2027, 5, 4, 14));
    CAlarmEvent* later = AddTask(QStringLiteral("Later"), At(2027, 5, 3, 9), At(2027, 5, 6, 14));
    CAlarmEvent* overdue = AddTask(QStringLiteral("Overdue"), At(2027, 5, 1, 9), At(2027, 5, 2, 14));
    CAlarmEvent* done = AddTask(QStringLiteral("Done"), At(2027, 5, 1, 9), At(2027, 5, 2, 14));
    // Has the same dates as the overdue task, so only completion can account for a different
    // colour.
    done->m_bCompleted = TRUE;
    CTaskListCtrl* list = MakeList();
    const QColor green(0, 127, 0);
    const QColor red(255, 0, 0);
    struct Case {
        DATE now;
        const CAlarmEvent* task;
        QColor colour;
    };
    // The limit is exact: at 14:00 a task due at 14:00 is still green, and a minute later it is
    // red. A completed task is black however late it is.
    const Case cases[] = {
        {At(2027, 5, 4, 13, 59), due, green},
        {At(2027, 5, 4, 14, 0), due, green},
        {At(2027, 5, 4, 14, 1), due, red},
        {At(2027, 5, 4, 14, 1), later, green},
        {At(2027, 5, 4, 14, 1), overdue, red},
        {At(2027, 5, 4, 14, 1), done, Qt::black},
    };
    for (const Case& c : cases) {
        // The style is worked out against the current clock, so the time is set before each query.
        SetClock(c.now);
        const CRecordListPane::RowStyle style = list->StyleOf(*c.task);
        EXPECT_EQ(style.text, c.colour) << c.task->m_strTitle.toStdString() << " at " << Text(c.now);
        EXPECT_EQ(style.struckOut, c.task == done);
    }
    // What the row shows: the text in its colour, struck out when done.
    SetClock(At(2027, 5, 4, 14, 1));
    // The rows are built again after the clock was moved, so that the picture matches the time
    // just set.
    list->RebuildList();
    const QImage image = Render(list->List()->viewport());
    // Counts only pixels of exactly the given colour. Smoothed glyph edges are blends and do not
    // match, so the checks ask for more than zero and no particular number.
    const auto countColour = [&](const CAlarmEvent* task, QColor colour) {
        const int row = list->RowOf(task);
        const QRect cells = list->List()->visualRect(list->List()->model()->index(row, 2)).adjusted(5, 2, -5, -2);
        int found = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                found += QColor(image.pixel(x, y)) == colour ? 1 : 0;
        return found;
    };
    EXPECT_GT(countColour(due, red), 0);
    EXPECT_GT(countColour(later, green), 0);
    EXPECT_GT(countColour(done, Qt::black), 0);
    SaveScreenshot(list, QStringLiteral("task_list_colours"));

    // The "Done" heading puts the completed task after the open ones, then before them.
    QHeaderView* header = list->List()->horizontalHeader();
    // Column 0 is the "Done" column; 6 pixels in lies inside even a narrow heading.
    const auto clickDone = [&] { UserClick(header->viewport(), QPoint(header->sectionViewportPosition(0) + 6, header->height() / 2)); };
    clickDone();
    // With four tasks the last row is 3; the second click reverses the order and brings the
    // completed task to row 0.
    EXPECT_EQ(list->RowOf(done), 3);
    clickDone();
    EXPECT_EQ(list->RowOf(done), 0);
}

TEST_F(TaskList, ADoneClickWithCompletedHiddenLeavesAtTheNextRebuild)
{
    // The 42 seconds are there to be dropped: the completion time must be stored as 10:30:00.
    SetClock(At(2027, 5, 4, 10, 30) + 42.0 / 86400);
    CAlarmEvent* open = AddTask(QStringLiteral("Open"), At(2027, 5, 4, 9), At(2027, 5, 4, 14));
    AddTask(QStringLiteral("Other"), At(2027, 5, 4, 9), At(2027, 5, 4, 14));
    CTaskListCtrl* list = MakeList();
    list->HideCompletedBox()->click();
    EXPECT_TRUE(list->HidesCompleted());
    // The "Done" cell shows the icon and no text.
    EXPECT_TRUE(list->List()->GetItemText(list->RowOf(open), 0).isEmpty());
    // Aims near the cell's upper left corner, at the icon, and not at the middle of the cell.
    const QPoint done = list->List()->visualRect(list->List()->model()->index(list->RowOf(open), 0)).topLeft() + QPoint(10, 5);
    UserClick(list->List()->viewport(), done);
    EXPECT_TRUE(open->m_bCompleted);
    // Completing a task does not remove its row at once, even with completed tasks hidden; only
    // the rebuild below filters it out.
    EXPECT_EQ(list->List()->GetItemCount(), 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    list->RebuildList();
    EXPECT_EQ(list->List()->GetItemCount(), 1);
    ReloadStore();
    // Reloading replaced the records, so the earlier pointer must not be used any more.
    const CAlarmEvent* read = FindByTitle(QStringLiteral("Open"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bCompleted);
    EXPECT_EQ(Text(read->m_tmCompleted.m_dt), "2027-05-04 10:30");
    EXPECT_EQ(read->m_tmCompleted.GetSecond(), 0);
    // The box's state is a setting of the list.
    delete list;
    // The parent would otherwise call SaveListSettings on the deleted list at its next save.
    m_parent->lists.clear();
    // A fresh list starts ticked only if the state was saved and LoadListSettings read it back.
    EXPECT_TRUE(MakeList()->HideCompletedBox()->isChecked());
}

TEST_F(TaskList, ProgressAndPriorityFromTheMenuReachTheFile)
{
    SetClock(At(2027, 5, 4, 10));
    CAlarmEvent* task = AddTask(QStringLiteral("Report"), At(2027, 5, 4, 9), At(2027, 5, 5, 14));
    task->m_bCategoryId = CAlarmEvent::kCustomCategory;
    // The percent sign checks that the text is shown as it is and never taken for a format.
    task->m_strCategory = QStringLiteral("100% sure");
    CTaskListCtrl* list = MakeList();
    list->AddColumn(CTaskListCtrl::colPercent);
    list->AddColumn(CTaskListCtrl::colCategory);
    // Taken after the columns were added. With a single task the row stays put, so the point
    // serves both menus.
    const QPoint row = CellCentre(list->List(), list->RowOf(task), 2);
    // The command number carries the value: base plus 75 sets 75 percent, and base plus 3 below
    // sets priority 3.
    OnNextMenu(CTaskListCtrl::ID_PROGRESS_BASE + 75, [&](QMenu& menu) { SaveWithMenu(list, menu, QStringLiteral("task_list_menu")); });
    RightClick(list->List(), row);
    OnNextMenu(CTaskListCtrl::ID_PRIORITY_BASE + 3);
    RightClick(list->List(), row);
    const std::vector<int> types = list->ColumnTypes();
    // Finds the type's position among the shown columns, then translates it to the list's own
    // column number: a type at position 4 is read from the column in entry 4 of the order array.
    // The type must be shown, or the position lies past the end.
    const auto textOf = [&](int type) {
        const int position = int(std::find(types.begin(), types.end(), type) - types.begin());
        return list->List()->GetItemText(list->RowOf(task), list->List()->GetColumnOrderArray()[size_t(position)]).toStdString();
    };
    EXPECT_EQ(textOf(CTaskListCtrl::colPercent), "75");
    EXPECT_EQ(textOf(CTaskListCtrl::colPriority), "High");
    EXPECT_EQ(textOf(CTaskListCtrl::colCategory), "100% sure");
    // Each change was saved with the layers.
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 2);
    ReloadStore();
    const CAlarmEvent* read = FindByTitle(QStringLiteral("Report"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_iCompletePercents, 75);
    EXPECT_EQ(read->m_iPriority, 3);
}

TEST_F(TaskList, TwoSelectedRowsGreyTheSubmenusAndDeleteAsksForBoth)
{
    CAlarmEvent* first = AddTask(QStringLiteral("First"), At(2027, 5, 4, 9), At(2027, 5, 5, 14));
    AddTask(QStringLiteral("Second"), At(2027, 5, 4, 9), At(2027, 5, 5, 14));
    CTaskListCtrl* list = MakeList();
    // The flags start as true, so the false values expected for two rows can only come from the
    // menu itself.
    struct Seen {
        bool progress = true;
        bool priority = true;
        bool edit = true;
        QString deleteText;
    };
    // Builds the callback for one menu. The results are held by reference and must outlive the
    // menu; the screenshot name is copied because the parameter ends with this call. An empty name
    // takes no picture.
    const auto look = [&](Seen& seen, const QString& screenshot) {
        return [&seen, list, screenshot](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == QStringLiteral("Progress"))
                    seen.progress = action->isEnabled();
                if (action->text() == QStringLiteral("Priority"))
                    seen.priority = action->isEnabled();
            }
            seen.edit = FindInMenu(menu, ID_CAL_EDIT)->isEnabled();
            seen.deleteText = FindInMenu(menu, ID_CAL_DELETE)->text();
            if (!screenshot.isEmpty())
                SaveWithMenu(list, menu, screenshot);
        };
    };
    list->List()->selectAll();
    Seen two;
    OnNextMenu(0, look(two, QStringLiteral("task_list_two_selected_menu")));
    const QPoint at = CellCentre(list->List(), 0, 2);
    // Only the context menu event is sent, without the mouse press of RightClick, so that both
    // rows stay selected.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->List()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->List()->viewport(), &menuEvent);
    EXPECT_FALSE(two.progress);
    EXPECT_FALSE(two.priority);
    EXPECT_FALSE(two.edit);
    EXPECT_EQ(two.deleteText.toStdString(), "Delete selected");
    // A click on one row leaves it alone selected.
    UserClick(list->List()->viewport(), CellCentre(list->List(), list->RowOf(first), 2));
    Seen one;
    OnNextMenu(0, look(one, {}));
    RightClick(list->List(), CellCentre(list->List(), list->RowOf(first), 2));
    EXPECT_TRUE(one.progress);
    EXPECT_TRUE(one.priority);
    EXPECT_TRUE(one.edit);
    EXPECT_EQ(one.deleteText.toStdString(), "Delete Task");

    list->List()->selectAll();
    // A single answer is queued: the question is asked once for the whole selection.
    m_boxes.AnswerNextBox(IDYES);
    SendKey(list->List(), Qt::Key_Delete);
    EXPECT_TRUE(m_boxes.Shown().back().contains(QStringLiteral("Are you sure to delete selected events (tasks)?")));
    EXPECT_EQ(list->List()->GetItemCount(), 0);
    // An empty store after loading from the files shows that the deletion was saved, not just
    // taken off the screen.
    ReloadStore();
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 0);
}

TEST_F(TaskList, ThePrintoutKeepsTheRowColoursAndTheDoneIcons)
{
    SetClock(At(2027, 5, 4, 15));
    AddTask(QStringLiteral("Late"), At(2027, 5, 1, 9), At(2027, 5, 2, 14));
    AddTask(QStringLiteral("Running"), At(2027, 5, 3, 9), At(2027, 5, 6, 14));
    // Completed and late at once, so its text prints black and adds nothing to the red count.
    AddTask(QStringLiteral("Finished"), At(2027, 5, 1, 9), At(2027, 5, 2, 14))->m_bCompleted = TRUE;
    CTaskListCtrl* list = MakeList();
    list->m_strPrintTitle = QStringLiteral("Tasks");
    QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
    const QString pdf = QStringLiteral(CALVORO_SCREENSHOT_DIR "/task_list.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The same resolution is used to render the page below, so one printed dot becomes about one
    // pixel.
    printer.setResolution(100);
    ASSERT_TRUE(list->PrintOn(printer));
    // Three rows fit on one page, so the page rendered below holds them all.
    EXPECT_EQ(list->PageCount(), 1);
    const QImage page = RenderPdf(pdf, 100);
    ASSERT_FALSE(page.isNull());
    int red = 0;
    int green = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // The limits are loose, unlike the exact match on screen, because rendering the PDF
            // blends thin strokes with the paper. Pure red and the green of 127 both lie well
            // within them.
            const QColor c(page.pixel(x, y));
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            green += c.green() > 90 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
        }
    // The late task's text is red; the running task's text and the done icon's mark green.
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
}

} // namespace
