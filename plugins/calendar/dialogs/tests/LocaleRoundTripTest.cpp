// The until date and the exception dates come back from the sheet's OK as they went in,
// in whichever locale the program runs (CTest runs this under C, en_US and de_DE): the short
// date text of a locale is for showing only.
#include "plugins/calendar/dialogs/tests/ItemSheetTestSupport.h"

#include <cstdlib>

using namespace ItemSheetTest;

namespace {

class SheetLocale : public ItemSheetCase {};

TEST_F(SheetLocale, UntilDateAndExceptionsSurviveOk)
{
    // The locale asked for is the one the texts are in.
    const QString locale = QString::fromLocal8Bit(std::getenv("LC_ALL"));
    const QString until = DateText(At(2072, 1, 31));
    if (locale.startsWith(QStringLiteral("de_DE")))
        EXPECT_EQ(until, QStringLiteral("31.01.2072"));
    else if (locale.startsWith(QStringLiteral("en_US")))
        EXPECT_EQ(until, QStringLiteral("01/31/2072"));
    else
        EXPECT_EQ(until, QStringLiteral("01/31/72"));

    CAlarmEvent* record = NewRecord(QStringLiteral("Plants"), At(2026, 3, 4, 9, 0), At(2026, 3, 4, 9, 15));
    record->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    record->m_bRepeatType = 1;
    record->m_tmExpireDate.m_dt = At(2072, 1, 31);
    record->m_tmExceptions = {COleDateTime(At(1960, 12, 25)), COleDateTime(At(2070, 3, 4))};
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        ShowTab(sheet, 1);
        QWidget* page = Page(sheet, CReccurencePropDlg::IDD);
        EXPECT_EQ(On<CDateTimePicker>(page, 3042)->currentText(), until);
        Paste(page, 3043, DateText(At(2026, 5, 6)));
        Click(page, 3044);
        PressOk(sheet);
    });
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Plants"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(stored->m_tmExpireDate.m_dt), "2072-01-31 00:00");
    std::vector<std::string> exceptions;
    for (const COleDateTime& day : stored->m_tmExceptions)
        exceptions.push_back(Text(day.m_dt));
    EXPECT_EQ(exceptions, (std::vector<std::string>{"1960-12-25 00:00", "2026-05-06 00:00", "2070-03-04 00:00"}));
}

} // namespace
