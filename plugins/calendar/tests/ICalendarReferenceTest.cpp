// The iCalendar reader against outside readers of the same real files: the test files that
// Python's icalendar package installs and exports written by calcurse from a calendar made
// here. Per event the title, local start and end, and a task's due time equal what Python's
// icalendar package reads; the first 100 dates of every rule this calendar can represent
// equal libical's. Runs in the time zone Europe/Berlin (set by the test declaration).
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CImportReport.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <set>

namespace {
using namespace StoreTest;

// Checks the calendar's iCalendar import by running each file through three readers and comparing
// what they make of it. Compare imports the file into a new layer of the shared store, then
// matches its records by position with the rows a Python helper script prints. When both have the
// same number, CompareRules walks the file again with libical and matches each simple recurrence
// rule against the record's own occurrences. Times are compared as local text, so the expected
// values depend on the process time zone. Both tests also check the number of rules compared,
// because a file the reference cannot read counts as zero and not as a failure.
const char* const kPythonTestFiles = "/usr/lib/python3/dist-packages/icalendar/tests";

// What Python's icalendar package reads: one row per event or task, or none when it
// cannot read the file.
std::optional<QStringList> ReferenceRows(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CALENDAR_TEST_DATA "/ical_reference.py"), file});
    // waitForFinished also returns false when Python could not be started, so a missing
    // interpreter and an unreadable file both end as "no rows".
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    // The newline after the last row would otherwise give an empty extra row and upset the record
    // count.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

std::string LocalText(icaltimetype when)
{
    // A date or a floating time is already wall-clock time and is taken as it stands; only a time
    // with a zone goes through Unix time to become local.
    if (when.is_date || !when.zone)
        return Text(COleDateTime(when.year, when.month, when.day, when.hour, when.minute, 0).m_dt);
    return Text(COleDateTime::FromUnixTime(icaltime_as_timet_with_zone(when, when.zone)).m_dt);
}

// A rule this calendar represents as it stands: one of its four kinds with an interval,
// a count or an until date, and (weekly) plain weekdays.
bool Representable(const icalrecurrencetype& rule, icaltimetype start)
{
    if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE && rule.freq != ICAL_MONTHLY_RECURRENCE &&
        rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    // libical ends each list with ICAL_RECURRENCE_ARRAY_MAX, so finding it in the first place
    // means the rule does not have that part.
    for (const short* list : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_month_day, rule.by_year_day,
                              rule.by_week_no, rule.by_month, rule.by_set_pos})
        if (list[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    if (rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX) {
        // With an interval above one, the first day of the week decides which days fall in a
        // skipped week. Every second week on Tuesday and Sunday from Tuesday 7 April 2026 gives 7,
        // 12, 21 April with weeks from Monday, but 7, 19, 21 April with weeks from Sunday.
        if (rule.freq != ICAL_WEEKLY_RECURRENCE || (rule.interval > 1 && rule.week_start != ICAL_SUNDAY_WEEKDAY))
            return false;
        // A position other than zero means something like "the first Monday" or "the last Friday",
        // not a plain weekday.
        for (int i = 0; rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return false;
    }
    // A month without the start's day has no occurrence by the RFC; here it has one.
    return !((rule.freq == ICAL_MONTHLY_RECURRENCE && start.day > 28) ||
             (rule.freq == ICAL_YEARLY_RECURRENCE && start.month == 2 && start.day == 29));
}

// The record's first count occurrences as the views see them: an index that falls on an
// exception day gives the next date, so dates repeat; and whether more follow.
std::vector<std::string> Occurrences(const CAlarmEvent& record, size_t count)
{
    std::vector<std::string> out;
    // Collects one date more than asked for, to see whether the series goes on. The limit on k
    // ends the loop even if the index keeps giving the same date.
    for (int k = 0; out.size() <= count && k < 100000; ++k) {
        const DATE when = record.GetOccurrence(k);
        if (when == 0)
            break;
        if (out.empty() || out.back() != Text(when))
            out.push_back(Text(when));
    }
    // Fewer than 100 expected dates mean that libical's series ended there, so a further date is
    // an error: it stays in the list, marked, and makes the comparison fail. At 100 the expected
    // list was merely cut off, and the extra date is dropped.
    if (out.size() > count && count < 100)
        out.back() += " (beyond the end)";
    else if (out.size() > count)
        out.pop_back();
    return out;
}

class ICalendarReference : public testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture and the store a singleton that outlives it, so
        // the pointer is taken back and the events removed before the fixture is destroyed.
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    // Compares the file's import with Python's rows and libical's recurrences; the number
    // of rules compared.
    int Compare(const QString& file)
    {
        SCOPED_TRACE(file.toStdString());
        const std::optional<QStringList> rows = ReferenceRows(file);
        if (!rows)
            return 0;
        CImportReport report;
        // Every import in a test gets its own layer file: ref1.cal, ref2.cal and so on.
        const QString layerPath = InFolder(QStringLiteral("ref%1.cal").arg(++layers));
        EXPECT_TRUE(store.ImportICalendar(file, layerPath, QStringLiteral("ref"), &report));
        std::vector<CAlarmEvent*> records;
        // The store keeps the layers of the files before, so the records are picked by the GUID of
        // the last layer, the one just added.
        const GUID layer = store.GetLayer(store.GetLayerCount() - 1).m_LayerGuid;
        for (int i = 0; i < store.GetEventCount(); ++i)
            if (store.GetEvent(i)->m_guidLayer == layer)
                records.push_back(store.GetEvent(i));
        EXPECT_EQ(records.size(), size_t(rows->size())) << report.GetSkipped().join('\n').toStdString();
        // Rows and records are paired by position, so both readers must keep the file's order. The
        // double bound keeps the loop inside the shorter list when the counts differ.
        for (size_t i = 0; i < records.size() && i < size_t(rows->size()); ++i) {
            // The cells are kind, title, start, end and due time, with "-" for a value that is
            // absent.
            const QStringList cells = (*rows)[qsizetype(i)].split(u'\t');
            const CAlarmEvent& record = *records[i];
            EXPECT_EQ(record.m_bTask ? "VTODO" : "VEVENT", cells[0]);
            // A row is one line of text, so a line break in a title is written there as a
            // backslash and an n.
            EXPECT_EQ(QString(record.m_strTitle).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")), cells[1]);
            // An event must have a start in both readers. A task is passed over only when neither
            // of them has one.
            const bool hasStart = !record.m_bTask || record.m_bStart;
            if (hasStart || cells[2] != QLatin1String("-")) {
                EXPECT_EQ(Text(record.m_tmStart.m_dt), cells[2].toStdString()) << record.m_strTitle.toStdString();
            }
            if (cells[3] != QLatin1String("-")) {
                EXPECT_EQ(Text(record.m_tmEnd.m_dt), cells[3].toStdString()) << record.m_strTitle.toStdString();
            }
            if (cells[4] != QLatin1String("-")) {
                // A task's due time is kept in the end member, and m_bEnd tells that it is set.
                EXPECT_TRUE(record.m_bEnd);
                EXPECT_EQ(Text(record.m_tmEnd.m_dt), cells[4].toStdString()) << record.m_strTitle.toStdString();
            }
        }
        // CompareRules pairs by position without a bound of its own, so it runs only when the
        // counts agree.
        return records.size() == size_t(rows->size()) ? CompareRules(file, records) : 0;
    }

    int CompareRules(const QString& file, const std::vector<CAlarmEvent*>& records)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return 0;
        icalcomponent* root = icalparser_parse_string(in.readAll().constData());
        if (!root)
            return 0;
        int compared = 0;
        size_t index = 0;
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                continue;
            const bool dated = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY) ||
                               icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY) ||
                               icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
            // An event without any date has no record, so index must not move on. An undated task
            // does have one and is counted.
            if (kind == ICAL_VEVENT_COMPONENT && !dated)
                continue;
            // index moves on before the checks below, since components without a comparable rule
            // have a record too.
            const CAlarmEvent& record = *records[index++];
            icalproperty* rrule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
            // A component with a RECURRENCE-ID replaces a single occurrence of another event and
            // has no series of its own to compare.
            if (!rrule || icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                continue;
            const icaltimetype start = icalcomponent_get_dtstart(c);
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            if (!Representable(rule, start))
                continue;
            std::set<std::string> exceptionDays;
            for (icalproperty* ex = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); ex;
                 ex = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
                icaltimetype when = icalproperty_get_exdate(ex);
                // The exception's time names a zone but carries none, so it is read in the zone of
                // the start.
                if (!when.zone && icalproperty_get_first_parameter(ex, ICAL_TZID_PARAMETER))
                    when.zone = start.zone;
                // The first ten characters are the date, so "2026-03-12 07:00" becomes
                // "2026-03-12" and an exception removes its whole day.
                exceptionDays.insert(LocalText(when).substr(0, 10));
            }
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            std::vector<std::string> expected;
            // The limit of 100 counts the dates left after the exceptions, and the null time marks
            // the end of a finite rule.
            for (icaltimetype next = icalrecur_iterator_next(it); !icaltime_is_null_time(next) && expected.size() < 100;
                 next = icalrecur_iterator_next(it)) {
                // Without a zone LocalText would take the start's wall-clock time for local time.
                next.zone = start.zone;
                if (!exceptionDays.count(LocalText(next).substr(0, 10)))
                    expected.push_back(LocalText(next));
            }
            EXPECT_EQ(Occurrences(record, expected.size()), expected) << record.m_strTitle.toStdString();
            icalrecur_iterator_free(it);
            ++compared;
        }
        icalcomponent_free(root);
        return compared;
    }

    LanguageHost host;
    ScriptedDialogPresenter presenter;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    int layers = 0;
};

TEST_F(ICalendarReference, TestFilesOfPythonsIcalendarPackage)
{
    const QStringList files = QDir(QString::fromLatin1(kPythonTestFiles)).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    // Without this check a missing package would give an empty list and no comparison at all.
    ASSERT_FALSE(files.isEmpty()) << "python3-icalendar is installed by scripts/setup.sh";
    int compared = 0;
    for (const QString& name : files)
        compared += Compare(QString::fromLatin1(kPythonTestFiles) + QStringLiteral("/") + name);
    EXPECT_GT(compared, 0);
}

TEST_F(ICalendarReference, ExportsOfCalcurse)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Four entries repeat, and each rule is one that Representable accepts. Both exceptions hit
    // real occurrences, being 2 and 10 days after 10 March in a series of every second day. The
    // last entry spans the night in which Berlin's clocks go back. The literal is split before the
    // "e" because a hexadecimal escape would otherwise take that letter in as a digit.
    WriteFile(data.filePath(QStringLiteral("apts")),
              "04/01/2026 @ 09:15 -> 04/01/2026 @ 10:00 |Team: plan, review; room 3\n"
              "04/06/2026 @ 08:00 -> 04/06/2026 @ 08:30 {1W -> 12/31/2026} |Weekly Gr\xc3\xbc\xc3\x9f" "e\n"
              "04/05/2026 [1] Holiday, all day\n"
              "01/15/2026 @ 18:00 -> 01/15/2026 @ 19:00 {1M} |Monthly\n"
              "03/10/2026 @ 07:00 -> 03/10/2026 @ 07:30 {2D -> 05/01/2026 !03/12/2026 !03/20/2026} |Every other day\n"
              "07/04/2026 @ 12:00 -> 07/04/2026 @ 23:30 {1Y} |Yearly: \xe5\x8c\x97\xe4\xba\xac\n"
              "10/24/2026 @ 23:00 -> 10/25/2026 @ 04:00 |Across the clock change\n");
    // Neither task has a date, yet each takes a place among the records.
    WriteFile(data.filePath(QStringLiteral("todo")), "[3] Task: call Zo\xc3\xab\n[0] Low, no priority\n");
    QProcess calcurse;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home in the temporary folder keeps the user's own calcurse settings out of the test.
    environment.insert(QStringLiteral("HOME"), data.path());
    calcurse.setProcessEnvironment(environment);
    calcurse.setStandardOutputFile(data.filePath(QStringLiteral("export.ics")));
    calcurse.start(QStringLiteral("calcurse"), {QStringLiteral("-D"), data.path(), QStringLiteral("-x")});
    ASSERT_TRUE(calcurse.waitForFinished(60000)) << "calcurse is installed by scripts/setup.sh";
    ASSERT_EQ(calcurse.exitCode(), 0);
    // The weekly, monthly, two-day and yearly entries make four rules.
    EXPECT_EQ(Compare(data.filePath(QStringLiteral("export.ics"))), 4);
}

} // namespace
